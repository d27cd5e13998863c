#include "Enlarge.h"

namespace plat {

TPixelBuffer Enlarged(const TPixelBuffer& picture, int factor) {
  TPixelBuffer big;
  if (factor < 1) return big;
  big.Resize(picture.Width * factor, picture.Height * factor);
  for (int y = 0; y < big.Height; ++y) {
    const uint32_t* from = picture.Row(y / factor);
    uint32_t* to = big.Row(y);
    for (int x = 0; x < big.Width; ++x) to[x] = from[x / factor];
  }
  return big;
}

}  // namespace plat
