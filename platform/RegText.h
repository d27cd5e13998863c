// The registry's text export format (REGEDIT4), as the settings file on Linux.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct TRegValue {
  uint32_t Type = 0;
  std::vector<uint8_t> Data;
  bool operator==(const TRegValue&) const = default;
};

// Key paths and value names are compared as the registry compares them: without regard to the
// case of their letters (ASCII's; others are compared as they are).
struct TNoCaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Key path under HKEY_CURRENT_USER (no root, no leading backslash) -> value name -> value.
// The default value of a key has the empty name. A name keeps the letters it was first given.
using TRegValues = std::map<std::string, TRegValue, TNoCaseLess>;
using TRegKeys = std::map<std::string, TRegValues, TNoCaseLess>;

// Reads what it can: a line that is not a well-formed section or value is skipped, and so is
// a last line without its newline, since a file cut short may have cut a value short. Keys
// under other roots are ignored.
TRegKeys ParseRegText(std::string_view text);

// The whole file: header, then the keys and their values in name order. Parses back to the
// same keys. Key paths and value names must not contain line breaks.
std::string WriteRegText(const TRegKeys& keys);

// Whether a key path or value name can be written and read back.
bool IsStorableName(std::string_view name);

// A settings file's text, changed only where the program's own values are: every other line
// (comments, other keys and their values, other roots, lines it cannot read) stays as it is,
// byte for byte, in its place. A new line takes the file's line ends.
class TRegDocument {
 public:
  TRegDocument() = default;
  explicit TRegDocument(std::string text);

  const std::string& Text() const { return FText; }
  // What the text holds, as ParseRegText reads it.
  const TRegKeys& Keys() const { return FKeys; }
  // The value's line is written again where it is, with the name as the file spells it; a new
  // value goes after the last one of its key, and a new key at the end of the file.
  void Set(const std::string& key, const std::string& name, const TRegValue& value);

 private:
  // A value's lines, line ends included, and its name as written.
  struct TSpan {
    size_t Begin = 0;
    size_t End = 0;
    std::string Name;
  };
  void Parse();

  std::string FText;
  TRegKeys FKeys;
  std::map<std::string, std::map<std::string, TSpan, TNoCaseLess>, TNoCaseLess> FSpans;
  // Where a key's next value goes: after its last value, or after its section's first line.
  std::map<std::string, size_t, TNoCaseLess> FKeyEnds;
};

// How a settings file's bytes hold its text: as they are (ASCII, UTF-8 or a code page), or in
// UTF-16 after a byte-order mark, as the system's registry editor writes it.
enum class TRegEncoding { Bytes, Utf16Le, Utf16Be };

// The file's text in UTF-8 and how it was stored; nothing for UTF-16 of an odd length. Lone
// surrogates are kept (as three bytes each), so that writing the text back gives the same bytes.
std::optional<std::string> DecodeRegFile(std::string_view bytes, TRegEncoding& encoding);
std::string EncodeRegFile(std::string_view text, TRegEncoding encoding);

}  // namespace plat
