#include "Menus.h"

#include <algorithm>

#include "Forms.h"

namespace toolkit {

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TPopupMenu::Popup(int x, int y) {
  std::vector<plat::TMenuEntry> entries;
  for (TMenuItem* item : FItems) entries.push_back({item->Caption(), item->Checked()});
  // The choice may come after this call returns, when the menu or the item may be gone:
  // the callback holds only a weak reference and looks the item up again.
  std::vector<TMenuItem*> items = FItems;
  std::weak_ptr<TPopupMenu*> menu = FSelf;
  const TApplication::TModalScope modal;
  plat::Platform().ShowPopupMenu(entries, x, y, [menu, items](int index) {
    TApplication::Dispatch([&] {
      const std::shared_ptr<TPopupMenu*> alive = menu.lock();
      if (!alive || index < 0 || index >= static_cast<int>(items.size())) return;
      const std::vector<TMenuItem*>& current = (*alive)->FItems;
      if (std::find(current.begin(), current.end(), items[index]) == current.end()) return;
      items[index]->Click();
    });
  });
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove) std::erase(FItems, component);
}

}  // namespace toolkit
