#include "Enlarge.h"

#include <algorithm>

namespace plat {

namespace {

// Rounds towards minus infinity, as pixel coordinates left of or above the picture need.
int FloorDiv(int value, int factor) { return value >= 0 ? value / factor : -((-value + factor - 1) / factor); }
int CeilDiv(int value, int factor) { return -FloorDiv(-value, factor); }

}  // namespace

TPixelBuffer Enlarged(const TPixelBuffer& picture, int factor) {
  TPixelBuffer big;
  if (factor < 1) return big;
  big.Resize(picture.Width * factor, picture.Height * factor);
  EnlargeArea(picture, {0, 0, picture.Width, picture.Height}, factor, big);
  return big;
}

void EnlargeArea(const TPixelBuffer& picture, const TRect& area, int factor, TPixelBuffer& big) {
  const TRect r = IntersectRect(area, {0, 0, std::min(picture.Width, big.Width / factor),
                                       std::min(picture.Height, big.Height / factor)});
  if (r.Empty()) return;
  const auto step = static_cast<size_t>(factor);
  const size_t left = static_cast<size_t>(r.Left) * step, width = static_cast<size_t>(r.Width()) * step;
  for (int y = r.Top; y < r.Bottom; ++y) {
    const uint32_t* from = picture.Row(y) + r.Left;
    uint32_t* first = big.Row(y * factor) + left;
    for (size_t x = 0; x < static_cast<size_t>(r.Width()); ++x) std::fill_n(first + x * step, step, from[x]);
    // The other rows of the square are copies of the first.
    for (int k = 1; k < factor; ++k) std::copy_n(first, width, big.Row(y * factor + k) + left);
  }
}

TRect Enlarged(const TRect& rect, int factor) {
  return {rect.Left * factor, rect.Top * factor, rect.Right * factor, rect.Bottom * factor};
}

std::vector<TPoint> Enlarged(const std::vector<TPoint>& polygon, int factor) {
  std::vector<TPoint> big;
  big.reserve(polygon.size());
  for (const TPoint& p : polygon) big.push_back({p.X * factor, p.Y * factor});
  return big;
}

int Reduced(int coordinate, int factor) { return FloorDiv(coordinate, factor); }

TRect Reduced(const TRect& rect, int factor) {
  return {FloorDiv(rect.Left, factor), FloorDiv(rect.Top, factor), CeilDiv(rect.Right, factor),
          CeilDiv(rect.Bottom, factor)};
}

}  // namespace plat
