/*
 * Draws labels and buttons into a pixel buffer and keeps a label's size in step with its text. The
 * label's setters return early on an unchanged value; the others lead to a repaint, a new size or
 * both. Both Paint methods fill only inside clip and hand it on to the text drawing.
 */
#include "StdCtrls.h"

#include "Forms.h"
#include "PixelFont.h"

namespace toolkit {

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  // A repaint is enough: the label's size comes from the caption and a fixed font height, not from
  // FFont.
  FFont.OnChange = [this] { Invalidate(); };
}

void TLabel::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  // Comes before AdjustBounds, while the bounds are still those of the old text.
  Invalidate();
  AdjustBounds();
  AccessibleTextChanged();
}

void TLabel::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  AdjustBounds();
}

void TLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TLabel::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Invalidate();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize) return;
  SetBounds(Left(), Top(), PixelTextWidth(FCaption), PixelFontHeight);
}

void TLabel::Paint(plat::TPixelBuffer& target, const plat::TRect& clip) {
  if (!FTransparent) {
    const uint32_t background = Parent() ? ColorToPixel(Parent()->Color()) : 0;
    for (int y = clip.Top; y < clip.Bottom; ++y)
      for (int x = clip.Left; x < clip.Right; ++x) target.At(x, y) = background;
  }
  if (FCaption.empty()) return;
  const int textWidth = PixelTextWidth(FCaption);
  int x = Left();
  // A 60-pixel text in a 100-pixel label moves right by 20; one wider than the label starts left
  // of it.
  if (FAlignment == taCenter) x += (Width() - textWidth) / 2;
  if (FAlignment == taRightJustify) x += Width() - textWidth;
  DrawPixelText(target, x, Top(), FCaption, ColorToPixel(FFont.Color()), clip);
}

void TButton::Paint(plat::TPixelBuffer& target, const plat::TRect& clip) {
  // A plain raised face; the program never shows its buttons.
  const plat::TRect r = BoundsRect();
  for (int y = clip.Top; y < clip.Bottom; ++y)
    for (int x = clip.Left; x < clip.Right; ++x) {
      // Light is tested first, so the top-right and bottom-left corners come out white.
      const bool light = x == r.Left || y == r.Top;
      const bool dark = x == r.Right - 1 || y == r.Bottom - 1;
      target.At(x, y) = light ? 0xFFFFFF : dark ? 0x404040 : 0xF0F0F0;
    }
  DrawPixelText(target, r.Left + (r.Width() - PixelTextWidth(FCaption)) / 2,
                r.Top + (r.Height() - PixelFontHeight) / 2, FCaption, 0x000000, clip);
}

}  // namespace toolkit
