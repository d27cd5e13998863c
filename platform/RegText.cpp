/*
 * Turns registry keys into REGEDIT4 text and back. ParseRegText walks complete lines through one
 * TLineReader, remembers the key that the last section header opened, and gives each value line to
 * ReadData, which may take further lines from the same reader for wrapped hex. A helper that fails
 * returns nullopt and costs only its own value or section, so reading goes on. WriteRegText is the
 * mirror: AppendData chooses the quoted, dword or hex form, and falls back to hex with the type in
 * brackets when the shorter form could not be read back exactly.
 */
#include "RegText.h"

#include <optional>

namespace plat {

namespace {

constexpr std::string_view Header = "REGEDIT4";
constexpr std::string_view Root = "HKEY_CURRENT_USER";
constexpr uint32_t RegSz = 1, RegBinary = 3, RegDword = 4;
// Hex data is wrapped before this column, as the system's own export does.
constexpr size_t WrapColumn = 76;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only s is folded to lower case, so prefix must already be lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The complete lines of a text, without their line ends. A tail without a newline is never
// returned: it may be a line that was cut short.
class TLineReader {
 public:
  explicit TLineReader(std::string_view text) : FText(text) {}

  std::optional<std::string_view> Peek() const {
    const size_t end = FText.find('\n', FPos);
    if (end == std::string_view::npos) return std::nullopt;
    return FText.substr(FPos, end - FPos);
  }
  std::optional<std::string_view> Next() {
    auto line = Peek();
    if (line) FPos += line->size() + 1;
    return line;
  }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// A quoted text at the start of s, with \\ and \" as the only escapes; s moves past it.
std::optional<std::string> ReadQuoted(std::string_view& s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return std::nullopt;
      ++i;
    }
    out += s[i];
  }
  return std::nullopt;
}

// Comma-separated pairs of hex digits; a line ending in a backslash continues on the next
// line, which must start with a digit so that a damaged value cannot swallow a section.
std::optional<std::vector<uint8_t>> ReadHexBytes(std::string_view s, TLineReader& lines) {
  std::string joined;
  s = TrimRight(s);
  while (!s.empty() && s.back() == '\\') {
    s.remove_suffix(1);
    joined += s;
    // Only looked at here and taken once accepted: a line that does not start with a hex digit
    // stays in the reader, and ParseRegText then reads it as a section or value of its own.
    auto next = lines.Peek();
    if (!next) return std::nullopt;
    const std::string_view cont = TrimLeft(*next);
    if (cont.empty() || HexDigit(cont.front()) < 0) return std::nullopt;
    lines.Next();
    s = TrimRight(cont);
  }
  joined += s;

  std::vector<uint8_t> bytes;
  std::string_view rest = TrimLeft(joined);
  // Nothing after the colon is a value of zero bytes, which is how AppendData writes empty data.
  // Past this point a comma needs a further pair, so "01," is refused.
  if (TrimRight(rest).empty()) return bytes;
  for (;;) {
    rest = TrimLeft(rest);
    if (rest.size() < 2) return std::nullopt;
    const int hi = HexDigit(rest[0]), lo = HexDigit(rest[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    rest = TrimLeft(rest.substr(2));
    if (rest.empty()) return bytes;
    if (rest.front() != ',') return std::nullopt;
    rest.remove_prefix(1);
  }
}

std::optional<TRegValue> ReadData(std::string_view s, TLineReader& lines) {
  if (!s.empty() && s.front() == '"') {
    auto text = ReadQuoted(s);
    if (!text || !TrimRight(s).empty()) return std::nullopt;
    TRegValue value{RegSz, std::vector<uint8_t>(text->begin(), text->end())};
    // The quoted form leaves out the terminating zero: "ab" becomes the bytes 61 62 00, and an
    // empty text a single zero.
    value.Data.push_back(0);
    return value;
  }
  if (StartsWithNoCase(s, "dword:")) {
    const std::string_view digits = TrimRight(s.substr(6));
    // Exactly eight digits: a shorter number may be the start of a cut-off one.
    if (digits.size() != 8) return std::nullopt;
    uint32_t u = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      u = u << 4 | static_cast<uint32_t>(d);
    }
    // Low byte first whatever the machine: dword:00000102 gives u = 258 and the bytes 02 01 00 00.
    return TRegValue{RegDword, {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                                static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)}};
  }
  if (!StartsWithNoCase(s, "hex")) return std::nullopt;
  s.remove_prefix(3);
  uint32_t type = RegBinary;
  if (!s.empty() && s.front() == '(') {
    const size_t close = s.find(')');
    // The brackets must hold one to eight hex digits, so the type cannot overflow 32 bits: in
    // "(2)" close is 2, in "()" it is 1 and refused.
    if (close == std::string_view::npos || close < 2 || close > 9) return std::nullopt;
    type = 0;
    for (char c : s.substr(1, close - 1)) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      type = type << 4 | static_cast<uint32_t>(d);
    }
    s.remove_prefix(close + 1);
  }
  if (s.empty() || s.front() != ':') return std::nullopt;
  auto bytes = ReadHexBytes(s.substr(1), lines);
  if (!bytes) return std::nullopt;
  return TRegValue{type, std::move(*bytes)};
}

// "[HKEY_CURRENT_USER\path]" -> path; nothing for other roots or a damaged line.
std::optional<std::string> ReadSection(std::string_view line) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  const std::string_view inner = line.substr(1, line.size() - 2);
  if (inner == Root) return std::string();
  if (inner.size() <= Root.size() + 1 || inner.substr(0, Root.size()) != Root || inner[Root.size()] != '\\')
    return std::nullopt;
  return std::string(inner.substr(Root.size() + 1));
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// Whether REG_SZ data can be written as a quoted text: one terminating zero, none inside,
// and no line break.
bool IsPlainString(const std::vector<uint8_t>& data) {
  if (data.empty() || data.back() != 0) return false;
  for (size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == 0 || data[i] == '\n') return false;
  return true;
}

void AppendHex(std::string& out, uint32_t value, int digits) {
  static constexpr char Digits[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += Digits[(value >> shift) & 0xF];
}

// lineStart is where the current line begins in out, so that the name before the equals sign
// counts towards the wrap width.
void AppendData(std::string& out, size_t lineStart, const TRegValue& value) {
  if (value.Type == RegSz && IsPlainString(value.Data)) {
    AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.Data.data()), value.Data.size() - 1));
    return;
  }
  if (value.Type == RegDword && value.Data.size() == 4) {
    const auto& d = value.Data;
    out += "dword:";
    // The top byte is widened before the shift, since 0x80 or more moved up 24 places would reach
    // the sign bit of an int.
    AppendHex(out, d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24, 8);
    return;
  }
  out += "hex";
  if (value.Type != RegBinary) {
    out += '(';
    // At least one digit, so type 0 becomes hex(0); type 0x10 needs two. The loop stops at eight
    // because a shift by 32 bits would be undefined.
    int digits = 1;
    while (digits < 8 && (value.Type >> (digits * 4)) != 0) ++digits;
    AppendHex(out, value.Type, digits);
    out += ')';
  }
  out += ':';
  for (size_t i = 0; i < value.Data.size(); ++i) {
    AppendHex(out, value.Data[i], 2);
    // No comma or line break after the last byte: ReadHexBytes refuses a trailing comma and needs
    // a digit at the start of a continuation line.
    if (i + 1 == value.Data.size()) break;
    out += ',';
    if (out.size() - lineStart > WrapColumn) {
      out += "\\\n  ";
      lineStart = out.size() - 2;
    }
  }
}

}  // namespace

TRegKeys ParseRegText(std::string_view text) {
  TRegKeys keys;
  TRegValues* current = nullptr;
  TLineReader lines(text);
  while (auto raw = lines.Next()) {
    const std::string_view line = TrimRight(TrimLeft(*raw));
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A damaged section header ends the previous key too, so that its values are not
      // given to the wrong key.
      auto path = ReadSection(line);
      // Creates the key even if no value follows, so empty keys survive; a repeated header goes on
      // filling the same key. The pointer stays good because a std::map does not move its elements
      // on insertion.
      current = path ? &keys[*path] : nullptr;
      continue;
    }
    // The REGEDIT4 line is dropped here like anything else before the first section; its presence
    // is never checked. Continuation lines left behind by a refused hex value are dropped too when
    // they begin with a digit.
    if (!current || (line.front() != '"' && line.front() != '@')) continue;

    std::string_view rest = line;
    std::string name;
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else {
      auto quoted = ReadQuoted(rest);
      if (!quoted) continue;
      name = std::move(*quoted);
    }
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != '=') continue;
    auto value = ReadData(TrimLeft(rest.substr(1)), lines);
    // A later value of the same name replaces the earlier one, but a malformed one leaves it
    // standing. An empty name is the default value, whether written as @ or as "".
    if (value) (*current)[name] = std::move(*value);
  }
  return keys;
}

std::string WriteRegText(const TRegKeys& keys) {
  std::string out(Header);
  out += "\n\n";
  for (const auto& [path, values] : keys) {
    out += '[';
    out += Root;
    if (!path.empty()) {
      out += '\\';
      out += path;
    }
    out += "]\n";
    for (const auto& [name, value] : values) {
      const size_t lineStart = out.size();
      if (name.empty())
        out += '@';
      else
        AppendQuoted(out, name);
      out += '=';
      AppendData(out, lineStart, value);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

bool IsStorableName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace plat
