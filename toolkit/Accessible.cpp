/*
 * Passes changes in what a screen reader hears on to the form that lists the item, or drops them
 * while no form does, and describes a level as a progress bar.
 */
#include "Accessible.h"

#include <algorithm>

#include "Forms.h"

namespace toolkit {

TAccessible::~TAccessible() {
  if (FHeardOn) FHeardOn->RemoveAccessible(this);
}

void TAccessible::AccessibleChanged(plat::TAccessibleChange change) const {
  if (FHeardOn) FHeardOn->AccessibleChanged(FAccessibleId, change);
}

void TAccessibleLevel::SetPosition(int position) {
  // Clamping comes before the comparison: at 100, a call with 130 tells nobody.
  position = std::clamp(position, 0, 100);
  if (position == FPosition) return;
  FPosition = position;
  AccessibleChanged(plat::acValue);
}

plat::TAccessibleItem TAccessibleLevel::Describe() const {
  plat::TAccessibleItem item;
  item.Role = plat::arProgressBar;
  item.Name = FCaption;
  item.Value = FPosition;
  item.ValueText = std::to_string(FPosition) + "%";
  item.Bounds = FBounds;
  item.Focusable = true;
  return item;
}

}  // namespace toolkit
