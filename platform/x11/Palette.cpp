#include "x11/Palette.h"

#include <limits>

namespace plat::x11 {

namespace {

// Half of a map of 256: the pictures use about a hundred colours, and the menus, the hint and
// the error box need some of their own.
constexpr size_t MaxCells = 128;

}  // namespace

TPalette::TPalette(::Display* display, const Visual* visual, Colormap colormap)
    : FDisplay(display), FColormap(colormap) {
  FIndexed = visual->c_class != TrueColor && visual->c_class != DirectColor;
  if (!FIndexed) return;
  // Black and white are in every map: something to draw with, whatever else is taken.
  Take(0x000000);
  Take(0xFFFFFF);
}

bool TPalette::Take(uint32_t rgb) {
  XColor colour{};
  colour.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 0x101);
  colour.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 0x101);
  colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
  // A static or grey map gives its nearest cell instead.
  if (!XAllocColor(FDisplay, FColormap, &colour)) return false;
  FCells.push_back({colour.pixel, colour.red >> 8, colour.green >> 8, colour.blue >> 8});
  FPixels[rgb] = colour.pixel;
  return true;
}

unsigned long TPalette::PixelOf(uint32_t rgb) {
  rgb &= 0xFFFFFF;
  // Pictures come in runs of one colour.
  if (rgb == FLastRgb) return FLastPixel;
  FLastRgb = rgb;
  if (const auto known = FPixels.find(rgb); known != FPixels.end()) return FLastPixel = known->second;
  if (!FFull && FCells.size() < MaxCells && Take(rgb)) return FLastPixel = FPixels[rgb];
  FFull = true;
  const int r = static_cast<int>(rgb >> 16 & 0xFF), g = static_cast<int>(rgb >> 8 & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  unsigned long pixel = 0;
  int best = std::numeric_limits<int>::max();
  for (const TCell& cell : FCells) {
    // Weighted as the eye weighs the channels, so that greens stay greens.
    const int d = 3 * (r - cell.R) * (r - cell.R) + 6 * (g - cell.G) * (g - cell.G) + (b - cell.B) * (b - cell.B);
    if (d < best) {
      best = d;
      pixel = cell.Pixel;
    }
  }
  FPixels[rgb] = pixel;
  return FLastPixel = pixel;
}

}  // namespace plat::x11
