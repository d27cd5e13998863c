/*
 * Parses a decimal number from the front of a text and moves the text past it.
 */
#include "posix/ProcText.h"

#include <limits>

namespace plat::posix {

std::optional<uint64_t> ParseUnsigned(std::string_view& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t first = i;
  uint64_t value = 0;
  constexpr uint64_t Max = std::numeric_limits<uint64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Tested before multiplying, so the value cannot wrap. On failure the text is left unchanged.
    if (value > Max / 10 || (value == Max / 10 && digit > Max % 10)) return std::nullopt;
    value = value * 10 + digit;
  }
  if (i == first) return std::nullopt;
  text.remove_prefix(i);
  return value;
}

}  // namespace plat::posix
