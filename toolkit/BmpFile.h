// Reading and writing the Windows bitmap file format, as far as the program's pictures need.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Platform.h"

namespace toolkit {

// Decodes an uncompressed bitmap of 8 (palette), 24 or 32 bits per pixel, stored bottom-up or
// top-down. The data may come from anywhere: anything malformed, truncated or out of range gives
// false and leaves out untouched. The alpha byte of 32-bit pictures is ignored.
bool DecodeBmp(std::span<const uint8_t> data, plat::TPixelBuffer& out);

// Encodes an 8-bit palette picture as a bottom-up bitmap file. indices are top-down, width *
// height of them, each below palette.size(); the palette holds 1..256 colours 0x00RRGGBB and
// is written whole (biClrUsed = its size). Returns an empty vector when the arguments disagree.
std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint8_t>& indices,
                                const std::vector<uint32_t>& palette);

}  // namespace toolkit
