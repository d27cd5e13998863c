// What arrives from the session bus: any bytes are sized, parsed and read without harm, and a
// message's arguments are never read past its body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "posix/DBusWire.h"

namespace {

// Reads every argument as the signature says, the way the gauge reads an answer or a signal.
void ReadAll(plat::posix::TWireReader& reader, int depth) {
  while (reader.Ok() && reader.Next() != '\0') {
    switch (reader.Next()) {
      case 's':
      case 'o':
        reader.String();
        break;
      case 'b':
        reader.Boolean();
        break;
      case 'u':
        reader.UInt32();
        break;
      case 'a':
        if (depth < 4) {
          reader.Dictionary([&](const std::string&, plat::posix::TWireReader& value) { ReadAll(value, depth + 1); });
          if (reader.Ok()) break;
          return;
        }
        [[fallthrough]];
      default:
        reader.Skip();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<size_t> whole = plat::posix::WireMessageSize(bytes, 1u << 20);
  if (!whole || *whole == 0 || *whole > bytes.size()) return 0;
  const auto message = plat::posix::WireParse(bytes.substr(0, *whole));
  if (!message) return 0;
  FUZZ_CHECK(message->Body.size() <= *whole, "a body lies inside its message");
  plat::posix::TWireReader reader(*message);
  ReadAll(reader, 0);
  return 0;
}
