// The settings file's text format: any bytes parse without harm, and whatever they parse to is
// written out and read back unchanged, so a damaged file is never made worse by a save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "RegText.h"

// The keys that hold values: a key without one is not stored by every registry.
static plat::TRegKeys WithValues(plat::TRegKeys keys) {
  std::erase_if(keys, [](const auto& key) { return key.second.empty(); });
  return keys;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const plat::TRegKeys keys = plat::ParseRegText(text);
  const std::string written = plat::WriteRegText(keys);
  FUZZ_CHECK(plat::ParseRegText(written) == keys, "what was read is written back and read the same");
  FUZZ_CHECK(plat::WriteRegText(plat::ParseRegText(written)) == written, "writing is stable");

  // A value set in the file as it is reads back, and every other value stays as it was.
  plat::TRegDocument document{std::string(text)};
  const plat::TRegValue place{4, {1, 2, 3, 4}};
  document.Set("Software\\tarnwick\\vessk", "l", place);
  plat::TRegKeys expected = keys;
  expected["Software\\tarnwick\\vessk"]["l"] = place;
  FUZZ_CHECK(WithValues(plat::ParseRegText(document.Text())) == WithValues(expected), "only the value set changes");
  return 0;
}
