// Reading the little-endian fields of a file held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint32_t Get32(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
}
