// The label font, which the platform's backends share for the text of menus and hints.
#pragma once

#include "PixelGlyphs.h"

namespace toolkit {

using plat::DrawPixelText;
using plat::PixelFontHeight;
using plat::PixelTextWidth;

}  // namespace toolkit
