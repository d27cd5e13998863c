// Reading and writing the little-endian fields of a file held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Numbers.h"

inline uint32_t Get32(const std::vector<uint8_t>& f, size_t at) { return plat::Little32(&f[at]); }
inline void Put16(std::vector<uint8_t>& f, size_t at, uint32_t v) { plat::PutLittle16(&f[at], v); }
inline void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) { plat::PutLittle32(&f[at], v); }
