// The picture loader: any bytes either load as a picture whose every pixel came from the file,
// or are refused with an exception that leaves the bitmap as it was.
#include <cstddef>
#include <cstdint>
#include <span>

#include "BmpFile.h"
#include "FuzzCheck.h"
#include "Graphics.h"
#include "SysUtils.h"

using toolkit::Exception;
using toolkit::TBitmap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap bitmap;
  bitmap.Pixels().Resize(1, 1);
  bitmap.Pixels().At(0, 0) = 0xABCDEF;
  try {
    bitmap.LoadFromBmp(std::span<const unsigned char>(data, size));
  } catch (const Exception&) {
    FUZZ_CHECK(bitmap.Width() == 1 && bitmap.Height() == 1 && bitmap.Pixels().At(0, 0) == 0xABCDEF,
               "a refused file leaves the bitmap as it was");
    return 0;
  }
  const auto& pixels = bitmap.Pixels();
  FUZZ_CHECK(bitmap.Width() > 0 && bitmap.Height() > 0, "a loaded picture has a size");
  FUZZ_CHECK(pixels.Pixels.size() == static_cast<size_t>(bitmap.Width()) * bitmap.Height(),
             "a loaded picture holds width x height pixels");
  // Even three bytes a pixel need the file to hold them: no picture larger than its data.
  FUZZ_CHECK(pixels.Pixels.size() <= size, "a picture is never larger than its file");
  for (uint32_t pixel : pixels.Pixels) FUZZ_CHECK(pixel <= 0xFFFFFF, "pixels are 0x00RRGGBB");
  return 0;
}
