#include <png.h>

#include <cstdio>
#include <memory>

#include "Png.h"

namespace plat {

// libpng's simplified API reports a failure by its return value: its own long jump stays
// inside the library, never across our frames.
std::vector<uint8_t> EncodePng(const TPixelBuffer& pixels, const std::function<bool(int x, int y)>& opaque) {
  if (pixels.Width <= 0 || pixels.Height <= 0) return {};
  std::vector<png_byte> rgba(static_cast<size_t>(pixels.Width) * pixels.Height * 4);
  png_byte* o = rgba.data();
  for (int y = 0; y < pixels.Height; ++y)
    for (int x = 0; x < pixels.Width; ++x, o += 4) {
      const uint32_t p = pixels.At(x, y);
      o[0] = static_cast<png_byte>(p >> 16);
      o[1] = static_cast<png_byte>(p >> 8);
      o[2] = static_cast<png_byte>(p);
      o[3] = !opaque || opaque(x, y) ? 0xFF : 0x00;
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixels.Width);
  image.height = static_cast<png_uint_32>(pixels.Height);
  image.format = PNG_FORMAT_RGBA;
  // Room for the largest file these pixels can make, so that they are compressed once.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  out.resize(size);
  return out;
}

bool WritePng(const std::string& path, const TPixelBuffer& pixels,
              const std::function<bool(int x, int y)>& opaque) {
  const std::vector<uint8_t> png = EncodePng(pixels, opaque);
  // Checked before fopen, whose "wb" mode would empty an existing file.
  if (png.empty()) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  // The result of the deleter's fclose is lost, so the flush brings out a late write error while
  // it can still be returned.
  return std::fwrite(png.data(), 1, png.size(), file.get()) == png.size() && std::fflush(file.get()) == 0;
}

}  // namespace plat
