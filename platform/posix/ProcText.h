#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plat::posix {

// Skips leading blanks, reads decimal digits and consumes them from text. Empty when no
// digit follows or the number overflows 64 bits.
std::optional<uint64_t> ParseUnsigned(std::string_view& text);

}  // namespace plat::posix
