#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace plat::x11 {

// Just enough of the D-Bus wire format for a gauge to ask the session bus one question and
// follow its answer: method calls out, and replies, errors and signals in, with their
// arguments read in order. Everything else about D-Bus is libdbus's business, loaded only
// once that answer says assistive technology is on.
enum TWireType : uint8_t { wtMethodCall = 1, wtMethodReturn = 2, wtError = 3, wtSignal = 4 };
inline constexpr uint8_t WireNoReplyExpected = 0x1;
inline constexpr uint8_t WireNoAutoStart = 0x2;

struct TWireMessage {
  TWireType Type = wtMethodCall;
  uint8_t Flags = 0;
  uint32_t Serial = 0;
  uint32_t ReplySerial = 0;
  std::string Path, Interface, Member, ErrorName, Destination, Sender, Signature;
  bool BigEndian = false;
  std::string Body;
};

// The socket's name in a bus address: the first "unix:path=", "unix:abstract=" or
// "unix:runtime=yes" (the runtime folder's "bus") entry, its escapes undone; an abstract name
// starts with a NUL. Empty when there is none: "unix:dir=" and "unix:tmpdir=" are where a bus
// listens, not a socket to connect to, and libdbus refuses them too.
std::string WireSocketName(std::string_view address, std::string_view runtimeDir = {});

// A method call whose arguments are all strings (what every call the gauge makes takes).
std::string WireMethodCall(uint32_t serial, uint8_t flags, std::string_view destination, std::string_view path,
                           std::string_view interface, std::string_view member,
                           std::initializer_list<std::string_view> strings);

// How many bytes the message at the start of `data` takes, once its fixed header is in (16
// bytes); nullopt while fewer are there; 0 when it cannot be a message or is over `limit`.
std::optional<size_t> WireMessageSize(std::string_view data, size_t limit);
// Reads one whole message (its size as WireMessageSize gave it); nullopt when it is malformed.
std::optional<TWireMessage> WireParse(std::string_view data);

// Reads a message's arguments in order, checked against their signature. A read of the wrong
// type, or past the end, fails and fails every read after it.
class TWireReader {
 public:
  explicit TWireReader(const TWireMessage& message)
      : FData(message.Body), FSignature(message.Signature), FBigEndian(message.BigEndian) {}

  bool Ok() const { return FOk; }
  // The type code of the next argument; 0 at the end.
  char Next() const { return FSig < FSignature.size() ? FSignature[FSig] : '\0'; }
  std::string String();
  bool Boolean();
  uint32_t UInt32();
  // Calls entry(key, reader) for each entry of an a{sv}, with the reader at the variant's
  // value and its signature as the variant gives it; an entry it does not read is skipped.
  template <typename TFn>
  void Dictionary(TFn entry);
  // Skips the next argument, whatever it is.
  void Skip();

 private:
  friend std::optional<TWireMessage> WireParse(std::string_view data);
  TWireReader(std::string_view data, std::string_view signature, bool bigEndian, size_t pos)
      : FData(data), FSignature(signature), FBigEndian(bigEndian), FPos(pos) {}
  bool Align(size_t n);
  uint32_t Word();
  // The end of the complete type that starts at `sig` in `signature`.
  static size_t TypeEnd(std::string_view signature, size_t sig);
  void SkipType(std::string_view type, int depth);
  bool Fail() {
    FOk = false;
    return false;
  }

  std::string_view FData;
  std::string_view FSignature;
  bool FBigEndian;
  size_t FPos = 0;
  size_t FSig = 0;
  bool FOk = true;
};

template <typename TFn>
void TWireReader::Dictionary(TFn entry) {
  if (FSignature.substr(FSig, 5) != "a{sv}") {
    Fail();
    return;
  }
  FSig += 5;
  const uint32_t length = Word();
  if (!Align(8) || FPos + length > FData.size()) {
    Fail();
    return;
  }
  const size_t end = FPos + length;
  while (FOk && FPos < end) {
    if (!Align(8)) return;
    TWireReader key(FData, "sg", FBigEndian, FPos);
    const std::string name = key.String();
    // The variant's own signature, then its value.
    const size_t signatureLength = key.FPos < FData.size() ? static_cast<uint8_t>(FData[key.FPos]) : 0;
    const std::string_view valueSignature =
        key.FPos + 1 + signatureLength < FData.size() ? FData.substr(key.FPos + 1, signatureLength) : "";
    if (!key.FOk || valueSignature.empty() || TypeEnd(valueSignature, 0) != valueSignature.size()) {
      Fail();
      return;
    }
    TWireReader value(FData, valueSignature, FBigEndian, key.FPos + 2 + signatureLength);
    entry(name, value);
    value.SkipType(valueSignature.substr(value.FSig), 0);
    if (!value.FOk || value.FPos > end) {
      Fail();
      return;
    }
    FPos = value.FPos;
  }
}

}  // namespace plat::x11
