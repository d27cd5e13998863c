#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plat::posix {

// Calls fn for each newline-terminated line; a trailing partial line is left out.
template <typename TFn>
void ForEachLine(std::string_view text, TFn&& fn) {
  size_t start = 0;
  for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', start)) {
    fn(text.substr(start, nl - start));
    start = nl + 1;
  }
}

// Skips leading blanks, reads decimal digits and consumes them from text. Empty when no
// digit follows or the number overflows 64 bits.
std::optional<uint64_t> ParseUnsigned(std::string_view& text);

}  // namespace plat::posix
