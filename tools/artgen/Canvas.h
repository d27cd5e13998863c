// Drawing helpers for the pictures: pixels are 0x00RRGGBB, ranges inclusive, as the art is
// laid out pixel by pixel.
#pragma once

#include <cstdint>

#include "Platform.h"

class TCanvas {
 public:
  TCanvas(int width, int height, uint32_t fill = 0);

  int Width() const { return FPixels.Width; }
  int Height() const { return FPixels.Height; }
  const plat::TPixelBuffer& Pixels() const { return FPixels; }
  plat::TPixelBuffer& Buffer() { return FPixels; }
  uint32_t At(int x, int y) const { return FPixels.At(x, y); }

  // Writes outside the canvas are dropped, so shapes may run over its edges.
  void Set(int x, int y, uint32_t colour);
  void Fill(int x0, int y0, int x1, int y1, uint32_t colour);
  // Two colours in a checkerboard; the phase follows the canvas position, so neighbouring
  // fills of the same pair join without a seam.
  void Dither(int x0, int y0, int x1, int y1, uint32_t even, uint32_t odd);
  // Draws rows of '#' art with its top-left at x, y.
  void Art(int x, int y, const char* const* rows, int rowCount, uint32_t colour);
  // The picture of part of this canvas, from x0, y0, width by height.
  TCanvas Crop(int x0, int y0, int width, int height) const;
  void Paste(const TCanvas& from, int x, int y);

 private:
  plat::TPixelBuffer FPixels;
};
