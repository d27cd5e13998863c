// What a screen reader hears on a form: the things it names, in the order it names them.
#pragma once

#include <string>

#include "Classes.h"
#include "Platform.h"

namespace toolkit {

class TForm;

// One thing a person hears; its form (TForm::AddAccessible) gives it to the window's tree.
class TAccessible {
 public:
  TAccessible() = default;
  TAccessible(const TAccessible&) = delete;
  TAccessible& operator=(const TAccessible&) = delete;
  virtual ~TAccessible();

  virtual plat::TAccessibleItem Describe() const = 0;
  // What pressing it through a reader does; false when it has no action.
  virtual bool DoDefaultAction() { return false; }

 protected:
  // Something a listener hears has changed; callers check first that it really did.
  void AccessibleChanged(plat::TAccessibleChange change) const;

 private:
  friend class TForm;
  TForm* FHeardOn = nullptr;
  int FAccessibleId = -1;
};

// A level shown by several controls (a bar of segments), heard as one progress bar, 0 .. 100,
// which a reader can move to with the keyboard.
class TAccessibleLevel : public TComponent, public TAccessible {
 public:
  using TComponent::TComponent;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption) { FCaption = caption; }
  // The area the bar covers on its form.
  void SetBoundsRect(const plat::TRect& bounds) { FBounds = bounds; }
  int Position() const { return FPosition; }
  // Clamped to 0 .. 100; only a new position is told.
  void SetPosition(int position);

  plat::TAccessibleItem Describe() const override;

 private:
  std::string FCaption;
  plat::TRect FBounds;
  int FPosition = 0;
};

}  // namespace toolkit
