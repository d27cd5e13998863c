#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace plat::x11 {

// Colours on a display whose pixels index a colour map (PseudoColor, GrayScale, StaticColor,
// StaticGray, as at depth 8). Each colour the picture uses gets a cell of the default map of
// its own, shared with whoever has that colour already, while the map has room and the
// gauge has taken fewer than its share; any further colour is drawn as the nearest of those
// taken. Nothing is taken on a display whose pixels carry their colour (TrueColor,
// DirectColor). The cells are the program's until it disconnects, when the server takes them
// back.
class TPalette {
 public:
  TPalette(::Display* display, const Visual* visual, Colormap colormap);
  TPalette(const TPalette&) = delete;
  TPalette& operator=(const TPalette&) = delete;

  // Whether the display's pixels are colour-map indices.
  bool Indexed() const { return FIndexed; }
  // Indexed, and not even black or white could be had: the gauge cannot be drawn.
  bool Failed() const { return FIndexed && FCells.empty(); }
  // The pixel for a 0x00RRGGBB colour (Indexed only).
  unsigned long PixelOf(uint32_t rgb);

 private:
  struct TCell {
    unsigned long Pixel;
    int R, G, B;  // what the cell holds, 8 bits each
  };
  bool Take(uint32_t rgb);

  ::Display* FDisplay;
  Colormap FColormap;
  bool FIndexed = false;
  bool FFull = false;
  std::vector<TCell> FCells;
  std::unordered_map<uint32_t, unsigned long> FPixels;  // every colour asked for so far
  uint32_t FLastRgb = 0xFFFFFFFF;
  unsigned long FLastPixel = 0;
};

}  // namespace plat::x11
