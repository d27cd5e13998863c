// The settings file's text format: any bytes parse without harm, and whatever they parse to is
// written out and read back unchanged, so a damaged file is never made worse by a save.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "RegText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const plat::TRegKeys keys = plat::ParseRegText(text);
  const std::string written = plat::WriteRegText(keys);
  FUZZ_CHECK(plat::ParseRegText(written) == keys, "what was read is written back and read the same");
  FUZZ_CHECK(plat::WriteRegText(plat::ParseRegText(written)) == written, "writing is stable");
  return 0;
}
