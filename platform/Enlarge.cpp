#include "Enlarge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace plat {

namespace {

// Towards minus and plus infinity, as pixel coordinates left of or above the picture need.
// The quotient towards zero is corrected by one: exact over the whole int range, where
// negating or adding to the value would overflow.
int FloorDiv(int value, int factor) {
  const int quotient = value / factor;
  return value % factor != 0 && value < 0 ? quotient - 1 : quotient;
}
int CeilDiv(int value, int factor) {
  const int quotient = value / factor;
  return value % factor != 0 && value > 0 ? quotient + 1 : quotient;
}

void RefuseBelowOne(int factor) {
  if (factor < 1) throw std::invalid_argument("a scale factor is a whole number of at least 1");
}

// A product kept within int: an area reaching past the enlarged picture's ends stays past them.
int Times(int value, int factor) {
  const int64_t product = int64_t{value} * factor;
  return static_cast<int>(std::clamp<int64_t>(product, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

TPixelBuffer Enlarged(const TPixelBuffer& picture, int factor) {
  TPixelBuffer big;
  if (factor < 1) return big;
  big.Resize(picture.Width * factor, picture.Height * factor);
  EnlargeArea(picture, {0, 0, picture.Width, picture.Height}, factor, big);
  return big;
}

void EnlargeArea(const TPixelBuffer& picture, const TRect& area, int factor, TPixelBuffer& big) {
  if (factor < 1) return;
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
  return {Times(rect.Left, factor), Times(rect.Top, factor), Times(rect.Right, factor), Times(rect.Bottom, factor)};
}

std::vector<TPoint> Enlarged(const std::vector<TPoint>& polygon, int factor) {
  std::vector<TPoint> big;
  big.reserve(polygon.size());
  for (const TPoint& p : polygon) big.push_back({Times(p.X, factor), Times(p.Y, factor)});
  return big;
}

int Reduced(int coordinate, int factor) {
  RefuseBelowOne(factor);
  return FloorDiv(coordinate, factor);
}

TRect Reduced(const TRect& rect, int factor) {
  RefuseBelowOne(factor);
  return {FloorDiv(rect.Left, factor), FloorDiv(rect.Top, factor), CeilDiv(rect.Right, factor),
          CeilDiv(rect.Bottom, factor)};
}

}  // namespace plat
