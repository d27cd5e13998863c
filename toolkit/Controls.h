// Controls: rectangles on a form that paint themselves into the form's buffer and take
// mouse input. All are graphic controls; the form is the only native window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Accessible.h"
#include "Classes.h"
#include "Graphics.h"
#include "Platform.h"

namespace toolkit {

class TForm;

using plat::TMouseButton;
using plat::mbLeft;
using plat::mbMiddle;
using plat::mbRight;

enum TShiftFlag : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = uint8_t;

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;

class TControl : public TComponent, public TAccessible {
 public:
  explicit TControl(TComponent* owner) : TComponent(owner) {}
  ~TControl() override;

  TForm* Parent() const { return FParent; }
  void SetParent(TForm* parent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
  void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
  void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
  void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
  virtual void SetBounds(int left, int top, int width, int height);
  plat::TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }

  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint) { FHint = hint; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value);
  // Whether this control's hint shows: its own switch, or the form's when it follows the form.
  bool HintEnabled() const;

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;

  // Runs OnClick now, on this thread, whether the control is shown or not.
  virtual void Click();

  // Ask for a repaint of the control's rectangle.
  void Invalidate();
  // Repaint the control's rectangle at once.
  void Refresh();

  // Draws the control into the form's buffer; clip is in form coordinates.
  virtual void Paint(plat::TPixelBuffer& target, const plat::TRect& clip) = 0;

  // How a screen reader hears the control once its form lists it (TForm::AddAccessible): a
  // role, and a name where the control's own text (AccessibleText) is not the one to say.
  void SetAccessibleRole(plat::TAccessibleRole role) { FAccessibleRole = role; }
  void SetAccessibleName(const std::string& name) { FAccessibleName = name; }
  // Said before the control's own text, so that a bare figure says what it is.
  void SetAccessibleLead(const std::string& lead) { FAccessibleLead = lead; }
  plat::TAccessibleItem Describe() const override;
  // A button does what a click does.
  bool DoDefaultAction() override;

  // Mouse input from the form, in control coordinates.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

 protected:
  // What the control shows in words, its name for a reader by default: here its hint.
  virtual std::string AccessibleText() const { return FHint; }
  // Its own text has changed: a reader that names it by that text hears the new one.
  void AccessibleTextChanged() const {
    if (FAccessibleName.empty()) AccessibleChanged(plat::acName);
  }

 private:
  TForm* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  plat::TAccessibleRole FAccessibleRole = plat::arText;
  std::string FAccessibleName;
  std::string FAccessibleLead;
};

// A control without a native window, drawn by its form.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
};

}  // namespace toolkit
