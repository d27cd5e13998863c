/*
 * Draws shapes, '#' art and copied areas into a pixel buffer. Writes go through Set, which clips
 * them to the canvas, so the drawing loops need no bounds tests of their own.
 */
#include "Canvas.h"

TCanvas::TCanvas(int width, int height, uint32_t fill) { FPixels.Resize(width, height, fill); }

void TCanvas::Set(int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < FPixels.Width && y < FPixels.Height) FPixels.At(x, y) = colour;
}

void TCanvas::Fill(int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Set(x, y, colour);
}

void TCanvas::Dither(int x0, int y0, int x1, int y1, uint32_t even, uint32_t odd) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Set(x, y, (x + y) % 2 == 0 ? even : odd);
}

void TCanvas::Art(int x, int y, const char* const* rows, int rowCount, uint32_t colour) {
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; rows[r][c] != '\0'; ++c)
      if (rows[r][c] == '#') Set(x + c, y + r, colour);
}

// Set checks only the writes into the result; the source is read through At without that check.
TCanvas TCanvas::Crop(int x0, int y0, int width, int height) const {
  TCanvas result(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) result.Set(x, y, At(x0 + x, y0 + y));
  return result;
}

// Copies each source pixel, background included, so whatever lay beneath is replaced. Parts beyond
// the edges are cut off.
void TCanvas::Paste(const TCanvas& from, int x, int y) {
  for (int fy = 0; fy < from.Height(); ++fy)
    for (int fx = 0; fx < from.Width(); ++fx) Set(x + fx, y + fy, from.At(fx, fy));
}
