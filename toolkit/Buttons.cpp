/*
 * Fills the clipped part of a speed button with one flat grey.
 */
#include "Buttons.h"

namespace toolkit {

void TSpeedButton::Paint(plat::TPixelBuffer& target, const plat::TRect& clip) {
  for (int y = clip.Top; y < clip.Bottom; ++y)
    for (int x = clip.Left; x < clip.Right; ++x) target.At(x, y) = 0xF0F0F0;
}

}  // namespace toolkit
