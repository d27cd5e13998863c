/*
 * Holds a control's place, visibility and hint switches, and hands their effects on: repaints to
 * the parent form, changes to whoever listens for a screen reader, clicks and mouse input to the
 * handlers that are set. SetParent, SetBounds and SetVisible return early when nothing changes, so
 * no needless repaint or notice follows. Without a parent, Invalidate and Refresh do nothing.
 */
#include "Controls.h"

#include "Forms.h"
#include "TickPath.h"

namespace toolkit {

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TForm* parent) {
  if (parent == FParent) return;
  if (FParent) FParent->RemoveControl(this);
  FParent = parent;
  if (FParent) FParent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  // Once with the old rectangle and once with the new, so that the place it leaves is redrawn too.
  if (FVisible) Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  if (FVisible) Invalidate();
  AccessibleChanged(plat::acBounds);
}

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  // Asked for when hiding as well, so that the form redraws what the control covered.
  Invalidate();
  AccessibleChanged(plat::acShowing);
}

void TControl::SetShowHint(bool value) {
  FShowHint = value;
  // Setting the control's own switch stops it from following the form's.
  FParentShowHint = false;
}

void TControl::SetParentShowHint(bool value) { FParentShowHint = value; }

bool TControl::HintEnabled() const {
  if (FParentShowHint) return FParent && FParent->ShowHint();
  return FShowHint;
}

PG_TICK_PATH void TControl::Click() {
  if (OnClick) OnClick(this);
}

plat::TAccessibleItem TControl::Describe() const {
  plat::TAccessibleItem item;
  item.Role = FAccessibleRole;
  // A set name wins outright; otherwise a lead goes before the control's text, so "Load" and "40%"
  // give "Load 40%".
  item.Name = !FAccessibleName.empty() ? FAccessibleName
              : FAccessibleLead.empty()  ? AccessibleText()
                                         : FAccessibleLead + " " + AccessibleText();
  item.Bounds = BoundsRect();
  item.Showing = FVisible;
  // A button can be pressed, and so is reached with the keyboard too.
  item.HasAction = item.Focusable = FAccessibleRole == plat::arButton;
  return item;
}

bool TControl::DoDefaultAction() {
  if (FAccessibleRole != plat::arButton) return false;
  Click();
  return true;
}

void TControl::Invalidate() {
  if (FParent) FParent->Invalidate(BoundsRect());
}

void TControl::Refresh() {
  if (!FParent) return;
  Invalidate();
  FParent->Update();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

}  // namespace toolkit
