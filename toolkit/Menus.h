// Popup menus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes.h"

namespace toolkit {

class TMenuItem : public TComponent {
 public:
  using TComponent::TComponent;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption) { FCaption = caption; }
  // Told to screen readers; no mark is drawn.
  bool Checked() const { return FChecked; }
  void SetChecked(bool checked) { FChecked = checked; }
  TNotifyEvent OnClick;
  void Click();

 private:
  std::string FCaption;
  bool FChecked = false;
};

class TPopupMenu : public TComponent {
 public:
  using TComponent::TComponent;
  // Items are owned by the menu's owner, as a form stores them.
  void Add(TMenuItem* item) { FItems.push_back(item); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems[index]; }
  // Shows the menu at screen coordinates; a chosen item's OnClick runs as an event.
  void Popup(int x, int y);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  std::vector<TMenuItem*> FItems;
  // Expires with the menu, so that a late choice can tell it is gone.
  std::shared_ptr<TPopupMenu*> FSelf = std::make_shared<TPopupMenu*>(this);
};

}  // namespace toolkit
