// Whole-pixel enlargement of a picture, for icons that must stay as sharp as their art.
#pragma once

#include "Platform.h"

namespace plat {

// Each pixel becomes a factor x factor square; a factor below 1 gives an empty picture.
TPixelBuffer Enlarged(const TPixelBuffer& picture, int factor);

}  // namespace plat
