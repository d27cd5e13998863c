// The label font: a small proportional bitmap font built into the program, so that label
// text looks the same on every platform, and so that a menu or a hint can draw its text
// without loading a font library. Printable ASCII only.
#pragma once

#include <cstdint>
#include <string_view>

#include "Platform.h"

namespace plat {

// Rows in one character cell. Capitals and digits use rows 0..6, lower case has its
// x-height on rows 2..6, and rows 7..8 hold the descenders of g j p q y.
constexpr int PixelFontHeight = 9;

// Width in pixels of the text drawn in one line: the sum of the glyph advances. Every
// advance is the glyph's own width plus one blank column, the last glyph's included, so
// that widths of pieces add up to the width of the whole.
int PixelTextWidth(std::string_view text);

// Draws text with the top-left corner of its first cell at x, y. Only the glyphs' set
// pixels are written (transparent background), inside clip and the buffer. Bytes outside
// 0x20..0x7E, UTF-8 sequences included, draw as '?', one per byte.
void DrawPixelText(TPixelBuffer& target, int x, int y, std::string_view text, uint32_t color,
                   const TRect& clip);

}  // namespace plat
