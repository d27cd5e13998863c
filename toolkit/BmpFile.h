// Reading and writing the Windows bitmap file format, as far as the program's pictures need.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Platform.h"

namespace toolkit {

// Decodes an uncompressed bitmap of 8 (palette), 24 or 32 bits per pixel, stored bottom-up or
// top-down. The data may come from anywhere: anything malformed, truncated or out of range gives
// false and leaves out untouched. The alpha byte of 32-bit pictures is ignored.
bool DecodeBmp(std::span<const uint8_t> data, plat::TPixelBuffer& out);

// An 8-bit palette bitmap read where it lies: its rows of colour indices, every one of them
// checked, and its palette.
struct TBmpView {
  int Width = 0, Height = 0;
  const uint8_t* Rows = nullptr;  // the first row stored
  size_t Stride = 0;
  bool TopDown = false;
  std::array<uint32_t, 256> Palette{};
  const uint8_t* Row(int y) const { return Rows + static_cast<size_t>(TopDown ? y : Height - 1 - y) * Stride; }
};
// Checks what DecodeBmp checks; false for other depths too. The view points into data.
bool ViewBmp8(std::span<const uint8_t> data, TBmpView& out);

// Encodes an 8-bit palette picture as a bottom-up bitmap file. indices are top-down, width *
// height of them, each below palette.size(); the palette holds 1..256 colours 0x00RRGGBB and
// is written whole (biClrUsed = its size). Returns an empty vector when the arguments disagree.
std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint8_t>& indices,
                                const std::vector<uint32_t>& palette);

}  // namespace toolkit
