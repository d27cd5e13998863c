#include "x11/Palette.h"

#include <algorithm>
#include <limits>

namespace plat::x11 {

namespace {

// Six levels a channel: 216 colours, about as many as a map of 256 can spare.
constexpr int Levels = 6;

}  // namespace

TPalette::TPalette(::Display* display, const Visual* visual, Colormap colormap) {
  FIndexed = visual->c_class != TrueColor && visual->c_class != DirectColor;
  if (!FIndexed) return;
  struct TCell {
    unsigned long Pixel;
    int R, G, B;
  };
  std::vector<TCell> cells;
  for (int r = 0; r < Levels; ++r)
    for (int g = 0; g < Levels; ++g)
      for (int b = 0; b < Levels; ++b) {
        XColor colour{};
        colour.red = static_cast<unsigned short>(r * 0xFFFF / (Levels - 1));
        colour.green = static_cast<unsigned short>(g * 0xFFFF / (Levels - 1));
        colour.blue = static_cast<unsigned short>(b * 0xFFFF / (Levels - 1));
        // The nearest the map holds (on a static or grey map), or a shared cell of it.
        if (!XAllocColor(display, colormap, &colour)) continue;
        FCells.push_back(colour.pixel);
        cells.push_back({colour.pixel, colour.red >> 8, colour.green >> 8, colour.blue >> 8});
      }
  if (cells.empty()) return;
  FTable.resize(size_t{1} << 15);
  for (uint32_t c = 0; c < FTable.size(); ++c) {
    const int r = static_cast<int>(c >> 10 & 31) * 255 / 31, g = static_cast<int>(c >> 5 & 31) * 255 / 31,
              b = static_cast<int>(c & 31) * 255 / 31;
    int best = std::numeric_limits<int>::max();
    for (const TCell& cell : cells) {
      // Weighted as the eye weighs the channels, so that greens stay greens.
      const int d = 3 * (r - cell.R) * (r - cell.R) + 6 * (g - cell.G) * (g - cell.G) + (b - cell.B) * (b - cell.B);
      if (d < best) {
        best = d;
        FTable[c] = cell.Pixel;
      }
    }
  }
}

}  // namespace plat::x11
