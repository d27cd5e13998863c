#include "Menus.h"

#include <algorithm>

#include "Forms.h"

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TPopupMenu::Popup(int x, int y) {
  std::vector<plat::TMenuEntry> entries;
  for (TMenuItem* item : FItems) entries.push_back({item->Caption()});
  // The menu may outlive this call on some platforms: look the item up again on choice.
  std::vector<TMenuItem*> items = FItems;
  plat::Platform().ShowPopupMenu(entries, x, y, [this, items](int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    if (std::find(FItems.begin(), FItems.end(), items[index]) == FItems.end()) return;
    Application->Dispatch([&] { items[index]->Click(); });
  });
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove) std::erase(FItems, component);
}
