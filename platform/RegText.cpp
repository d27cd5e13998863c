/*
 * Reads and writes registry keys and values as REGEDIT4 text, where a line it cannot read costs
 * that line and not the whole file. DecodeRegFile turns file bytes into text and reports the
 * encoding, which EncodeRegFile needs to write the text back in the same form. TRegDocument owns
 * the text; Parse derives from it the values and the offsets where each value and key lies, and
 * Set uses those offsets to splice in one value and then parses again. Comments, unknown lines and
 * damaged entries therefore stay in the text through an edit. WriteRegText instead builds a fresh
 * text from the keys alone, with the same Append helpers that Set uses.
 */
#include "RegText.h"

#include <algorithm>
#include <optional>

#include "Numbers.h"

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

// Dropping '\r' as well lets files with "\r\n" line ends read the same as those with "\n".
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only and does not depend on the locale; bytes of a multi-byte character pass
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  return true;
}

// The complete lines of a text, without their line ends. A tail without a newline is never
// returned: it may be a line that was cut short.
class TLineReader {
 public:
  // Holds a view, so the text must stay alive and unchanged while lines are read.
  explicit TLineReader(std::string_view text) : FText(text) {}

  // Looks without moving on, so that ReadHexBytes can refuse a continuation line and leave it to
  // Parse as a line of its own.
  std::optional<std::string_view> Peek() const {
    const size_t end = FText.find('\n', FPos);
    if (end == std::string_view::npos) return std::nullopt;
    return FText.substr(FPos, end - FPos);
  }
  std::optional<std::string_view> Next() {
    auto line = Peek();
    // The extra 1 steps over the '\n', which Peek has already found.
    if (line) FPos += line->size() + 1;
    return line;
  }
  // Where the next line starts.
  size_t Pos() const { return FPos; }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

// A quoted text at the start of s, with \\ and \" as the only escapes; s moves past it.
std::optional<std::string> ReadQuoted(std::string_view& s) {
  // On failure s is left where it was, since it moves only once the closing quote is found.
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      s.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      // Any other escape refuses the whole text, as does a backslash with nothing after it.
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
  // The backslash must be the last character once blanks and '\r' are gone. For example "01,\"
  // followed by "  02" joins to "01,02".
  s = TrimRight(s);
  while (!s.empty() && s.back() == '\\') {
    s.remove_suffix(1);
    joined += s;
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
  // Nothing after the colon is a valid value of no bytes, not a damaged one.
  if (TrimRight(rest).empty()) return bytes;
  for (;;) {
    rest = TrimLeft(rest);
    // A comma with nothing after it ends here as well: "01," is refused, since it may have lost
    // its last bytes.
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

// Takes what follows the '=' and picks the form by its start: quoted text, dword or hex. Anything
// else, such as the "-" that marks a deletion, gives nothing. Only the hex form can take further
// lines from the reader.
std::optional<TRegValue> ReadData(std::string_view s, TLineReader& lines) {
  if (!s.empty() && s.front() == '"') {
    auto text = ReadQuoted(s);
    if (!text || !TrimRight(s).empty()) return std::nullopt;
    TRegValue value{RegSz, std::vector<uint8_t>(text->begin(), text->end())};
    // REG_SZ data carries its terminating zero, which the quoted form leaves out; AppendData takes
    // it off again.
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
    TRegValue value{RegDword, std::vector<uint8_t>(4)};
    PutLittle32(value.Data.data(), u);
    return value;
  }
  if (!StartsWithNoCase(s, "hex")) return std::nullopt;
  s.remove_prefix(3);
  // A plain "hex:" is binary; other types stand in brackets as a hex number, as in "hex(7):".
  uint32_t type = RegBinary;
  if (!s.empty() && s.front() == '(') {
    const size_t close = s.find(')');
    // The '(' is at 0, so a ')' at 2 to 9 leaves one to eight digits, which is what fits in 32
    // bits.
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
  // Expects a line already trimmed at both ends, as Parse passes it.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  const std::string_view inner = line.substr(1, line.size() - 2);
  if (!StartsWithNoCase(inner, Root)) return std::nullopt;
  // The root itself is a key with an empty path, and AppendSection writes it back without a
  // backslash.
  if (inner.size() == Root.size()) return std::string();
  // Refuses a trailing backslash with no path, and a longer root name that merely begins like this
  // one.
  if (inner.size() == Root.size() + 1 || inner[Root.size()] != '\\') return std::nullopt;
  return std::string(inner.substr(Root.size() + 1));
}

// The reverse of ReadQuoted. There is no escape for a line break, so the text must not contain
// one.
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
  // Data that fails this is written as "hex(1):" instead, which keeps every byte: an "a" without
  // its zero becomes "hex(1):61".
  if (data.empty() || data.back() != 0) return false;
  for (size_t i = 0; i + 1 < data.size(); ++i)
    if (data[i] == 0 || data[i] == '\n') return false;
  return true;
}

// lineStart is the offset in out where the current line begins, needed to measure its length for
// wrapping. A REG_DWORD that is not four bytes long falls through to the hex form.
void AppendData(std::string& out, size_t lineStart, const TRegValue& value) {
  if (value.Type == RegSz && IsPlainString(value.Data)) {
    AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.Data.data()), value.Data.size() - 1));
    return;
  }
  if (value.Type == RegDword && value.Data.size() == 4) {
    out += "dword:";
    AppendHex(out, Little32(value.Data.data()), 8);
    return;
  }
  out += "hex";
  if (value.Type != RegBinary) {
    out += '(';
    // Finds the fewest digits that hold the type: 7 takes one, 0x10 takes two. Stopping at 8 keeps
    // the shift below 32 bits.
    int digits = 1;
    while (digits < 8 && (value.Type >> (digits * 4)) != 0) ++digits;
    AppendHex(out, value.Type, digits);
    out += ')';
  }
  out += ':';
  for (size_t i = 0; i < value.Data.size(); ++i) {
    AppendHex(out, value.Data[i], 2);
    // No comma after the last byte, since ReadHexBytes would refuse it.
    if (i + 1 == value.Data.size()) break;
    out += ',';
    if (out.size() - lineStart > WrapColumn) {
      // The break comes after a comma, where ReadHexBytes can join the lines again. A full
      // continuation line holds 25 bytes, as 2 + 25 * 3 = 77 is the first length past 76.
      out += "\\\n  ";
      // The new line starts at its two blanks, so they count towards its length.
      lineStart = out.size() - 2;
    }
  }
}

// One value's line (or lines, for long data), with its line end.
void AppendValue(std::string& out, std::string_view name, const TRegValue& value) {
  const size_t lineStart = out.size();
  // An empty name is the key's default value, written as a bare @; Parse reads it back as an empty
  // name.
  if (name.empty())
    out += '@';
  else
    AppendQuoted(out, name);
  out += '=';
  AppendData(out, lineStart, value);
  out += '\n';
}

void AppendSection(std::string& out, std::string_view path) {
  out += '[';
  out += Root;
  if (!path.empty()) {
    out += '\\';
    out += path;
  }
  out += "]\n";
}

// Text written with "\n" as it goes into a file whose lines end in "\r\n".
std::string WithLineEnds(std::string text, bool crlf) {
  // Expects bare "\n" ends: a "\r\n" already in the text would get a second '\r'.
  if (!crlf) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

// Orders names without regard to ASCII case, so "Run" and "RUN" count as equal; a name that is the
// start of another comes first. Comparing as unsigned gives the same order whether or not char is
// signed.
bool TNoCaseLess::operator()(std::string_view a, std::string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(Lower(a[i])), y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

TRegKeys ParseRegText(std::string_view text) { return TRegDocument(std::string(text)).Keys(); }

TRegDocument::TRegDocument(std::string text) : FText(std::move(text)) { Parse(); }

// Rebuilds every table from FText. A value given twice takes its last data, and its span is the
// last one too, so Set changes the entry that counts. A key whose section appears twice gathers
// the values of both.
void TRegDocument::Parse() {
  FKeys.clear();
  FSpans.clear();
  FKeyEnds.clear();
  TRegValues* current = nullptr;
  std::string currentPath;
  TLineReader lines(FText);
  // begin is taken before the line is read, so a span covers the line's indentation too.
  for (size_t begin = lines.Pos(); auto raw = lines.Next(); begin = lines.Pos()) {
    const std::string_view line = TrimRight(TrimLeft(*raw));
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A damaged section header ends the previous key too, so that its values are not
      // given to the wrong key.
      auto path = ReadSection(line);
      // Without a current key the lines up to the next good header are skipped.
      current = path ? &FKeys[*path] : nullptr;
      if (path) {
        FKeyEnds[*path] = lines.Pos();
        currentPath = std::move(*path);
      }
      continue;
    }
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
    if (!value) continue;
    (*current)[name] = std::move(*value);
    // Moves only past values that could be read, so a new value goes right after the last good
    // one, ahead of any comments or damaged lines that follow it.
    FKeyEnds[currentPath] = lines.Pos();
    // Hex data may have taken further lines, so the span ends where the reader now stands, past
    // the last line end. The name is kept as this line spells it.
    FSpans[currentPath][name] = TSpan{begin, lines.Pos(), name};
  }
}

// Replaces the value's own lines if it has any, else adds a line to its key, else adds the key at
// the end. The first line end decides the style for what is inserted.
void TRegDocument::Set(const std::string& key, const std::string& name, const TRegValue& value) {
  const size_t firstEnd = FText.find('\n');
  const bool crlf = firstEnd != std::string::npos && firstEnd > 0 && FText[firstEnd - 1] == '\r';
  std::string line;
  const TSpan* span = nullptr;
  if (const auto spans = FSpans.find(key); spans != FSpans.end())
    if (const auto it = spans->second.find(name); it != spans->second.end()) span = &it->second;
  if (span) {
    // Uses the file's spelling of the name, which may differ in case from the caller's.
    AppendValue(line, span->Name, value);
    FText.replace(span->Begin, span->End - span->Begin, WithLineEnds(line, crlf));
  } else if (const auto end = FKeyEnds.find(key); end != FKeyEnds.end()) {
    AppendValue(line, name, value);
    FText.insert(end->second, WithLineEnds(line, crlf));
  } else {
    // A last line without its end (cut short, or an editor's) stays the last line, where it
    // is read as no value, as it was: the new key goes before it.
    size_t at = FText.size();
    if (!FText.empty() && FText.back() != '\n' && FText.find('\n') != std::string::npos)
      at = FText.rfind('\n') + 1;
    const std::string_view before = std::string_view(FText).substr(0, at);
    if (FText.empty()) {
      line = Header;
      line += "\n\n";
    } else if (before.back() != '\n') {
      // Reached only when the whole text is one line without an end: the first break ends that
      // line, the second leaves a blank one before the section.
      line = "\n\n";
    } else if (!before.ends_with("\n\n") && !before.ends_with("\n\r\n")) {
      line = "\n";
    }
    AppendSection(line, key);
    AppendValue(line, name, value);
    line += '\n';
    FText.insert(at, WithLineEnds(line, crlf));
  }
  // The edit has shifted the offsets behind it, so the spans and key ends hold again only after
  // this.
  Parse();
}

std::string WriteRegText(const TRegKeys& keys) {
  std::string out(Header);
  out += "\n\n";
  for (const auto& [path, values] : keys) {
    AppendSection(out, path);
    for (const auto& [name, value] : values) AppendValue(out, name, value);
    out += '\n';
  }
  return out;
}

// A line break would split the value's line in two, and neither half would read back as that
// value.
bool IsStorableName(std::string_view name) { return name.find_first_of("\r\n") == std::string_view::npos; }

namespace {

// Does not reject lone surrogates: 0xD800 becomes ED A0 80, which NextCodePoint turns back into
// 0xD800, so they survive a decode and encode.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point that starts at text[i] (i moves past it). A byte that starts no sequence is
// taken as the character of that number, so that any text can be written.
uint32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b = byte(i);
  const int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // Besides ASCII, this takes stray continuation bytes, bytes that cannot lead, and a sequence
  // that would run past the end of the text.
  if (b < 0x80 || more == 0 || b >= 0xF8 || i + more >= text.size()) {
    ++i;
    return b;
  }
  // Keeps the lead byte's payload: the low 5, 4 or 3 bits for one, two or three further bytes.
  uint32_t c = b & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is used up, so the bytes after it are looked at afresh.
      ++i;
      return b;
    }
    c = c << 6 | (byte(i + k) & 0x3F);
  }
  i += static_cast<size_t>(more) + 1;
  return c;
}

}  // namespace

std::optional<std::string> DecodeRegFile(std::string_view bytes, TRegEncoding& encoding) {
  const bool le = bytes.starts_with("\xFF\xFE"), be = bytes.starts_with("\xFE\xFF");
  if (!le && !be) {
    encoding = TRegEncoding::Bytes;
    return std::string(bytes);
  }
  // UTF-16 comes in pairs of bytes, so an odd length means a cut-off file; encoding is then left
  // unset.
  if (bytes.size() % 2 != 0) return std::nullopt;
  encoding = le ? TRegEncoding::Utf16Le : TRegEncoding::Utf16Be;
  const auto unit = [&](size_t i) {
    const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    return static_cast<uint32_t>(le ? a | b << 8 : a << 8 | b);
  };
  std::string text;
  text.reserve(bytes.size() / 2);
  for (size_t i = 2; i < bytes.size(); i += 2) {
    uint32_t c = unit(i);
    // A high surrogate counts only if a whole unit follows and is a low one; otherwise it is kept
    // as it stands.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(text, c);
  }
  return text;
}

// Puts back the byte order mark that DecodeRegFile took off; in the Bytes form the text goes out
// unchanged.
std::string EncodeRegFile(std::string_view text, TRegEncoding encoding) {
  if (encoding == TRegEncoding::Bytes) return std::string(text);
  const bool le = encoding == TRegEncoding::Utf16Le;
  std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
  out.reserve(2 + text.size() * 2);
  const auto put = [&](uint32_t u) {
    const auto lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += le ? lo : hi;
    out += le ? hi : lo;
  };
  for (size_t i = 0; i < text.size();) {
    const uint32_t c = NextCodePoint(text, i);
    if (c < 0x10000) {
      put(c);
    } else {
      // The reverse of the join in DecodeRegFile: 0x1F600 less 0x10000 is 0xF600, whose upper bits
      // 0x3D and lower ten bits 0x200 give D83D DE00.
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace plat
