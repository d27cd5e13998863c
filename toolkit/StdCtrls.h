// Labels and push buttons.
#pragma once

#include <string>

#include "Controls.h"
#include "Graphics.h"

namespace toolkit {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A transparent text. With AutoSize it takes the size of its text and keeps its left edge.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value) { FParentFont = value; }
  TFont& Font() { return FFont; }

  void Paint(plat::TPixelBuffer& target, const plat::TRect& clip) override;

 protected:
  std::string AccessibleText() const override { return FCaption; }

 private:
  void AdjustBounds();

  std::string FCaption;
  bool FAutoSize = true;
  TAlignment FAlignment = taLeftJustify;
  bool FTransparent = false;
  bool FParentFont = true;
  TFont FFont;
};

enum TModalResult { mrNone };

// A push button; here it serves as a hidden trigger whose Click runs its handler.
class TButton : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& caption) { FCaption = caption; }
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value) { FTabStop = value; }
  TModalResult ModalResult() const { return FModalResult; }

  void Paint(plat::TPixelBuffer& target, const plat::TRect& clip) override;

 private:
  std::string FCaption;
  bool FTabStop = true;
  TModalResult FModalResult = mrNone;
};

}  // namespace toolkit
