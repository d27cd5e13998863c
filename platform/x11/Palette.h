#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace plat::x11 {

// Colours on a display whose pixels index a colour map (PseudoColor, GrayScale, StaticColor,
// StaticGray, as at depth 8): a cube of colours is taken from the default map, each shared
// with whoever has it already, and every picture colour is drawn as the nearest of them.
// Nothing is taken on a display whose pixels carry their colour (TrueColor, DirectColor).
class TPalette {
 public:
  // The cells are the program's until it disconnects, when the server takes them back.
  TPalette(::Display* display, const Visual* visual, Colormap colormap);
  TPalette(const TPalette&) = delete;
  TPalette& operator=(const TPalette&) = delete;

  // Whether the display's pixels are colour-map indices.
  bool Indexed() const { return FIndexed; }
  // Indexed, and not one colour could be taken: the gauge cannot be drawn.
  bool Failed() const { return FIndexed && FCells.empty(); }
  // The pixel for a 0x00RRGGBB colour (Indexed only).
  unsigned long PixelOf(uint32_t rgb) const {
    return FTable[(rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x3E0) | (rgb >> 3 & 0x1F)];
  }

 private:
  bool FIndexed = false;
  std::vector<unsigned long> FCells;  // the pixels taken
  std::vector<unsigned long> FTable;  // 15-bit colour -> nearest pixel
};

}  // namespace plat::x11
