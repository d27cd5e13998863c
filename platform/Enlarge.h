// Whole-pixel enlargement of a picture, for art that must stay as sharp as it was drawn.
#pragma once

#include "Platform.h"

namespace plat {

// Each pixel becomes a factor x factor square; a factor below 1 gives an empty picture.
TPixelBuffer Enlarged(const TPixelBuffer& picture, int factor);

// Enlarges one area of a picture into `big`, which is factor times its size, at the area's
// enlarged place; the rest of `big` is left as it is, and all of it for a factor below 1.
void EnlargeArea(const TPixelBuffer& picture, const TRect& area, int factor, TPixelBuffer& big);

// A rectangle or polygon in the enlarged picture's coordinates; a rectangle's edges beyond the
// int range stay at its ends.
TRect Enlarged(const TRect& rect, int factor);
std::vector<TPoint> Enlarged(const std::vector<TPoint>& polygon, int factor);

// The picture's pixel that a pixel of the enlarged one shows (towards minus infinity, for
// places left of or above the picture), exact for every int. Both throw std::invalid_argument
// for a factor below 1, which no picture is enlarged by.
int Reduced(int coordinate, int factor);
// The smallest rectangle of the picture whose enlargement covers `rect` of the enlarged one.
TRect Reduced(const TRect& rect, int factor);

}  // namespace plat
