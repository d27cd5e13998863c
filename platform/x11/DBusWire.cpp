/*
 * Builds and parses D-Bus messages as plain bytes, without libdbus. Outgoing calls are written
 * little-endian into one string, with the lengths patched in once known. Incoming data is first
 * measured by WireMessageSize, then handed as one whole message to WireParse, which reads the
 * header fields through TWireReader and copies out the body. The same reader later walks that
 * body, moving a data position and a signature position together, and a failure stays set in FOk.
 */
#include "x11/DBusWire.h"

#include <sys/un.h>

#include <cstring>

#include "Numbers.h"

namespace plat::x11 {

namespace {

// Four single bytes, then the body length at 4, the serial at 8 and the header fields' length at
// 12.
constexpr size_t FixedHeader = 16;
// Variants carry their own signatures inside the data, so the outer signature does not bound how
// deeply they nest; this cap bounds the recursion in SkipType.
constexpr int MaxWireDepth = 32;
enum : uint8_t { hfPath = 1, hfInterface, hfMember, hfErrorName, hfReplySerial, hfDestination, hfSender, hfSignature };

// Alignment counts from the start of the string, so `out` must hold the message from its first
// byte.
void Pad(std::string& out, size_t n) {
  while (out.size() % n) out += '\0';
}

void PutWord(std::string& out, uint32_t value) { AppendLittle32(out, value); }

void SetWord(std::string& out, size_t at, uint32_t value) { PutLittle32(reinterpret_cast<uint8_t*>(&out[at]), value); }

// The length leaves out the closing NUL: "abc" becomes the word 3, three letters and a NUL, eight
// bytes in all.
void PutString(std::string& out, std::string_view text) {
  Pad(out, 4);
  PutWord(out, static_cast<uint32_t>(text.size()));
  out += text;
  out += '\0';
}

// A field is a struct of a code and a variant, hence the 8-byte alignment. The code, the signature
// length 1, the type and its NUL take four bytes, so a string's length word follows with no
// padding.
void PutField(std::string& out, uint8_t code, char type, std::string_view value) {
  Pad(out, 8);
  out += static_cast<char>(code);
  out += '\1';
  out += type;
  out += '\0';
  if (type == 'g') {
    // A signature's length is a single byte, so the value must not exceed 255 characters.
    out += static_cast<char>(value.size());
    out += value;
    out += '\0';
  } else {
    PutString(out, value);
  }
}

// Takes the most significant byte first, which is the last of the four in little-endian data: 01
// 00 00 00 reads as 1, or as 0x01000000 when big-endian. The caller must make sure that four bytes
// are there.
uint32_t ReadWord(std::string_view data, size_t at, bool bigEndian) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<uint8_t>(data[at + static_cast<size_t>(bigEndian ? i : 3 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

// A variant needs no alignment because it begins with its signature, whose length is one byte.
// Strings and arrays fall to the default, the alignment of their length word.
size_t AlignmentOf(char type) {
  switch (type) {
    case 'y':
    case 'g':
    case 'v': return 1;
    case 'n':
    case 'q': return 2;
    case 'x':
    case 't':
    case 'd':
    case '(':
    case '{': return 8;
    default: return 4;
  }
}

// An address value with its %XX escapes undone; empty when an escape is broken.
std::string Unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    // Both digits must be present, so "%2" at the end breaks the whole value, while "%2f" gives 2
    // * 16 + 15 = 47, a slash.
    if (i + 2 >= value.size() || HexDigit(value[i + 1]) < 0 || HexDigit(value[i + 2]) < 0) return {};
    out += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
    i += 2;
  }
  return out;
}

}  // namespace

std::string WireSocketName(std::string_view address, std::string_view runtimeDir) {
  while (!address.empty()) {
    const size_t end = address.find(';');
    const std::string_view entry = address.substr(0, end);
    address = end == std::string_view::npos ? std::string_view() : address.substr(end + 1);
    // Other transports are passed over, and the search goes on with the next entry.
    if (entry.substr(0, 5) != "unix:") continue;
    std::string_view keys = entry.substr(5);
    while (!keys.empty()) {
      const size_t comma = keys.find(',');
      const std::string_view pair = keys.substr(0, comma);
      keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
      std::string name;
      if (pair.substr(0, 5) == "path=")
        name = Unescape(pair.substr(5));
      else if (pair.substr(0, 9) == "abstract=")
        name = std::string(1, '\0') + Unescape(pair.substr(9));
      else if (pair == "runtime=yes" && !runtimeDir.empty())
        name = std::string(runtimeDir) + "/bus";
      // The size must exceed 1 because an abstract name with nothing after its NUL is no name. The
      // strict upper bound leaves room in sun_path for a terminating NUL. A name that fails either
      // test does not end the search.
      if (name.size() > 1 && name.size() < sizeof(sockaddr_un{}.sun_path)) return name;
    }
  }
  return {};
}

std::string WireMethodCall(uint32_t serial, uint8_t flags, std::string_view destination, std::string_view path,
                           std::string_view interface, std::string_view member,
                           std::initializer_list<std::string_view> strings) {
  std::string out = {'l', static_cast<char>(wtMethodCall), static_cast<char>(flags), '\1'};
  PutWord(out, 0);  // the body's length, once known
  PutWord(out, serial);
  PutWord(out, 0);  // the header fields' length, once known
  PutField(out, hfPath, 'o', path);
  PutField(out, hfDestination, 's', destination);
  PutField(out, hfInterface, 's', interface);
  PutField(out, hfMember, 's', member);
  // A call without arguments carries no signature field; two strings give "ss".
  if (strings.size()) PutField(out, hfSignature, 'g', std::string(strings.size(), 's'));
  // Must be set before the padding below, which the fields' length does not include.
  SetWord(out, 12, static_cast<uint32_t>(out.size() - FixedHeader));
  Pad(out, 8);
  const size_t body = out.size();
  for (std::string_view text : strings) PutString(out, text);
  SetWord(out, 4, static_cast<uint32_t>(out.size() - body));
  return out;
}

// Expects `data` to begin at a message boundary. With 109 bytes of fields and a body of 10, the
// fields are padded to 112 and the size is 16 + 112 + 10 = 138.
std::optional<size_t> WireMessageSize(std::string_view data, size_t limit) {
  if (data.size() < FixedHeader) return std::nullopt;
  if ((data[0] != 'l' && data[0] != 'B') || data[3] != 1) return 0;
  const bool big = data[0] == 'B';
  // Held in 64 bits so that two large 32-bit lengths cannot wrap around and slip under the limit.
  const uint64_t fields = ReadWord(data, 12, big), body = ReadWord(data, 4, big);
  const uint64_t size = FixedHeader + (fields + 7) / 8 * 8 + body;
  return size > limit ? 0 : static_cast<size_t>(size);
}

// Whatever follows the header becomes the body, so `data` must be cut to exactly one message
// beforehand.
std::optional<TWireMessage> WireParse(std::string_view data) {
  if (data.size() < FixedHeader) return std::nullopt;
  TWireMessage message;
  message.BigEndian = data[0] == 'B';
  const uint8_t type = static_cast<uint8_t>(data[1]);
  if (type < wtMethodCall || type > wtSignal) return std::nullopt;
  message.Type = static_cast<TWireType>(type);
  message.Flags = static_cast<uint8_t>(data[2]);
  message.Serial = ReadWord(data, 8, message.BigEndian);
  const size_t fieldsEnd = FixedHeader + ReadWord(data, 12, message.BigEndian);
  const size_t bodyStart = (fieldsEnd + 7) / 8 * 8;
  if (bodyStart > data.size()) return std::nullopt;
  // Ends at the last field, so a damaged length cannot make a field's value run on into the body.
  const std::string_view header = data.substr(0, fieldsEnd);
  size_t pos = FixedHeader;
  while (pos < fieldsEnd) {
    // Fields start on 8-byte boundaries, and the padding between them is skipped here rather than
    // at the end of the previous one.
    pos = (pos + 7) / 8 * 8;
    if (pos + 3 > fieldsEnd) return std::nullopt;
    const auto code = static_cast<uint8_t>(data[pos]);
    const size_t signatureLength = static_cast<uint8_t>(data[pos + 1]);
    if (pos + 3 + signatureLength > fieldsEnd) return std::nullopt;
    const std::string_view signature = header.substr(pos + 2, signatureLength);
    // A variant holds exactly one complete type: "ss" ends at 1, not 2, and is refused.
    if (TWireReader::TypeEnd(signature, 0) != signature.size()) return std::nullopt;
    // Reads from the same start of message, so that alignment inside the value still counts from
    // byte 0.
    TWireReader value(header, signature, message.BigEndian, pos + 3 + signatureLength);
    std::string text;
    uint32_t number = 0;
    if (signature == "s" || signature == "o" || signature == "g")
      text = value.String();
    else if (signature == "u")
      number = value.UInt32();
    else
      value.Skip();
    if (!value.Ok()) return std::nullopt;
    // Unknown codes are ignored once their value has been read past. A known code with another
    // type than expected stores empty text or 0.
    switch (code) {
      case hfPath: message.Path = text; break;
      case hfInterface: message.Interface = text; break;
      case hfMember: message.Member = text; break;
      case hfErrorName: message.ErrorName = text; break;
      case hfReplySerial: message.ReplySerial = number; break;
      case hfDestination: message.Destination = text; break;
      case hfSender: message.Sender = text; break;
      case hfSignature: message.Signature = text; break;
      default: break;
    }
    pos = value.FPos;
  }
  // The body starts at a multiple of 8, so offsets counted from its own start keep the same
  // alignment.
  message.Body = std::string(data.substr(bodyStart));
  return message;
}

// Rounds the position up to a multiple of n, 13 becoming 16 for n = 4. Landing exactly on the end
// is allowed, since an empty array may finish there.
bool TWireReader::Align(size_t n) {
  FPos = (FPos + n - 1) / n * n;
  return FPos <= FData.size() || Fail();
}

uint32_t TWireReader::Word() {
  if (!Align(4) || FPos + 4 > FData.size()) return Fail(), 0;
  const uint32_t value = ReadWord(FData, FPos, FBigEndian);
  FPos += 4;
  return value;
}

std::string TWireReader::String() {
  const char type = Next();
  // Next gives NUL once the signature is used up, so a read beyond the last argument fails here
  // too.
  if (!FOk || (type != 's' && type != 'o' && type != 'g')) return Fail(), std::string();
  size_t length = 0;
  if (type == 'g') {
    if (FPos >= FData.size()) return Fail(), std::string();
    length = static_cast<uint8_t>(FData[FPos++]);
  } else {
    length = Word();
  }
  // The closing NUL must lie inside the data, hence >= rather than >.
  if (!FOk || FPos + length >= FData.size() || FData[FPos + length] != '\0') return Fail(), std::string();
  std::string text(FData.substr(FPos, length));
  FPos += length + 1;
  ++FSig;
  return text;
}

bool TWireReader::Boolean() {
  if (!FOk || Next() != 'b') return Fail();
  const uint32_t value = Word();
  ++FSig;
  return FOk && value != 0;
}

uint32_t TWireReader::UInt32() {
  if (!FOk || Next() != 'u') return Fail(), 0;
  const uint32_t value = Word();
  ++FSig;
  return value;
}

// Moves both positions past one complete type, containers included, so the next read finds data
// and signature in step.
void TWireReader::Skip() {
  const size_t end = TypeEnd(FSignature, FSig);
  if (!end) {
    Fail();
    return;
  }
  SkipType(FSignature.substr(FSig, end - FSig), 0);
  FSig = end;
}

// Returns the index just after the type, or 0 when it is malformed, cut short or an empty struct.
// For "a{sv}" the array defers to the type at 1, whose closing brace at 4 gives 5.
size_t TWireReader::TypeEnd(std::string_view signature, size_t sig) {
  if (sig >= signature.size()) return 0;
  const char type = signature[sig];
  if (type == 'a') return TypeEnd(signature, sig + 1);
  if (type == '(' || type == '{') {
    const char close = type == '(' ? ')' : '}';
    size_t at = sig + 1;
    while (at < signature.size() && signature[at] != close) {
      at = TypeEnd(signature, at);
      if (!at) return 0;
    }
    return at < signature.size() && at > sig + 1 ? at + 1 : 0;
  }
  // The test for NUL comes first because strchr would otherwise match the list's own terminator.
  return type && std::strchr("ybnqiuxtdsoghv", type) ? sig + 1 : 0;
}

void TWireReader::SkipType(std::string_view types, int depth) {
  if (depth > MaxWireDepth) {
    Fail();
    return;
  }
  size_t at = 0;
  while (FOk && at < types.size()) {
    const size_t end = TypeEnd(types, at);
    if (!end) {
      Fail();
      return;
    }
    const char type = types[at];
    switch (type) {
      case 's':
      case 'o':
      case 'g': {
        // A reader with a one-letter signature reuses String's checks; its position and state are
        // then copied back.
        TWireReader text(FData, std::string_view(&types[at], 1), FBigEndian, FPos);
        text.String();
        FOk = text.FOk;
        FPos = text.FPos;
        break;
      }
      case 'v': {
        TWireReader signature(FData, "g", FBigEndian, FPos);
        const std::string inner = signature.String();
        FPos = signature.FPos;
        if (!signature.FOk || TypeEnd(inner, 0) != inner.size()) {
          Fail();
          return;
        }
        // The variant's value is described by the signature just read, not by `types`.
        SkipType(inner, depth + 1);
        break;
      }
      case 'a': {
        const uint32_t length = Word();
        // The length leaves out the padding before the first element, so the alignment must come
        // before the jump. It applies to an empty array as well.
        Align(AlignmentOf(types[at + 1]));
        FPos += length;
        break;
      }
      case '(':
      case '{':
        Align(8);
        // Drops the brackets: for "(ii)" at 0, `end` is 4 and the inner types are the two
        // characters from 1.
        SkipType(types.substr(at + 1, end - at - 2), depth + 1);
        break;
      default: {
        // These types are as wide as their alignment, with 4 bytes for the rest, booleans among
        // them.
        const size_t size = AlignmentOf(type) == 8 ? 8 : type == 'y' ? 1 : type == 'n' || type == 'q' ? 2 : 4;
        Align(size);
        FPos += size;
      }
    }
    // Jumps above move FPos without a bounds check, so it is tested here before anything more is
    // read.
    if (FPos > FData.size()) Fail();
    at = end;
  }
}

}  // namespace plat::x11
