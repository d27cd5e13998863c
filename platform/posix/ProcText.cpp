/*
 * Takes one number off the front of a text, working on a copy so that failure leaves it untouched.
 */
#include "posix/ProcText.h"

#include "Numbers.h"

namespace plat::posix {

std::optional<uint64_t> ParseUnsigned(std::string_view& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string_view rest = text.substr(i);
  const std::optional<uint64_t> value = ParseDecimal(rest);
  if (value) text = rest;
  return value;
}

}  // namespace plat::posix
