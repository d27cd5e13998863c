#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace plat::posix {

// Calls fn for each newline-terminated line; a trailing partial line is left out. A fn that
// returns bool stops the walk by returning false.
template <typename TFn>
void ForEachLine(std::string_view text, TFn&& fn) {
  size_t start = 0;
  for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', start)) {
    if constexpr (std::is_same_v<std::invoke_result_t<TFn, std::string_view>, bool>) {
      if (!fn(text.substr(start, nl - start))) return;
    } else {
      fn(text.substr(start, nl - start));
    }
    start = nl + 1;
  }
}

// Skips leading blanks, reads decimal digits and consumes them from text. Empty when no
// digit follows or the number overflows 64 bits.
std::optional<uint64_t> ParseUnsigned(std::string_view& text);

}  // namespace plat::posix
