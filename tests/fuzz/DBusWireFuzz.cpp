// What arrives from the session bus: any bytes are sized, parsed and read without harm; no
// text read is longer than the body it came from, and a message reads the same every time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "x11/DBusWire.h"

namespace {

// Reads every argument as the signature says, the way the gauge reads an answer or a signal,
// and writes down what it read.
void ReadAll(plat::x11::TWireReader& reader, int depth, size_t bodySize, std::string& read) {
  while (reader.Ok() && reader.Next() != '\0') {
    switch (reader.Next()) {
      case 's':
      case 'o': {
        const std::string text = reader.String();
        FUZZ_CHECK(text.size() <= bodySize, "a text lies inside its body");
        read += text + '\n';
        break;
      }
      case 'b':
        read += reader.Boolean() ? "true\n" : "false\n";
        break;
      case 'u':
        read += std::to_string(reader.UInt32()) + '\n';
        break;
      case 'a':
        if (depth < 4) {
          reader.Dictionary([&](const std::string& key, plat::x11::TWireReader& value) {
            FUZZ_CHECK(key.size() <= bodySize, "a key lies inside its body");
            read += key + '=';
            ReadAll(value, depth + 1, bodySize, read);
          });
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
  const std::optional<size_t> whole = plat::x11::WireMessageSize(bytes, 1u << 20);
  if (!whole || *whole == 0 || *whole > bytes.size()) return 0;
  const auto message = plat::x11::WireParse(bytes.substr(0, *whole));
  if (!message) return 0;
  FUZZ_CHECK(message->Body.size() <= *whole, "a body lies inside its message");
  std::string first, second;
  plat::x11::TWireReader reader(*message);
  ReadAll(reader, 0, message->Body.size(), first);
  plat::x11::TWireReader again(*message);
  ReadAll(again, 0, message->Body.size(), second);
  FUZZ_CHECK(first == second, "a message reads the same every time");
  return 0;
}
