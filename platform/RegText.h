// The registry's text export format (REGEDIT4), as the settings file on Linux.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct TRegValue {
  uint32_t Type = 0;
  std::vector<uint8_t> Data;
  bool operator==(const TRegValue&) const = default;
};

// Key path under HKEY_CURRENT_USER (no root, no leading backslash) -> value name -> value.
// The default value of a key has the empty name.
using TRegValues = std::map<std::string, TRegValue>;
using TRegKeys = std::map<std::string, TRegValues>;

// Reads what it can: a line that is not a well-formed section or value is skipped, and so is
// a last line without its newline, since a file cut short may have cut a value short. Keys
// under other roots are ignored.
TRegKeys ParseRegText(std::string_view text);

// The whole file: header, then the keys and their values in name order. Parses back to the
// same keys. Key paths and value names must not contain line breaks.
std::string WriteRegText(const TRegKeys& keys);

// Whether a key path or value name can be written and read back.
bool IsStorableName(std::string_view name);

}  // namespace plat
