/*
 * Encodes a pixel buffer as an 8-bit RGBA PNG in memory through libpng; WritePng then puts those
 * bytes into a file. An empty vector stands for failure, a picture without area included.
 */
#include <png.h>

#include <cstdio>
#include <memory>

#include "Png.h"

namespace plat {

std::vector<uint8_t> EncodePng(const TPixelBuffer& pixels, const std::function<bool(int x, int y)>& opaque) {
  if (pixels.Width <= 0 || pixels.Height <= 0) return {};
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  // No error callback was given, so libpng reports an error by jumping back here, where setjmp
  // then returns non-zero.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        auto* sink = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        sink->insert(sink->end(), data, data + length);
      },
      nullptr);
  png_set_IHDR(png, info, pixels.Width, pixels.Height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(pixels.Width) * 4);
  for (int y = 0; y < pixels.Height; ++y) {
    for (int x = 0; x < pixels.Width; ++x) {
      const uint32_t p = pixels.At(x, y);
      png_byte* o = &row[static_cast<size_t>(x) * 4];
      o[0] = static_cast<png_byte>(p >> 16);
      o[1] = static_cast<png_byte>(p >> 8);
      o[2] = static_cast<png_byte>(p);
      // The source's top byte is not used: 0x00336699 becomes 33 66 99 with alpha FF, or 00 where
      // `opaque` returns false.
      o[3] = !opaque || opaque(x, y) ? 0xFF : 0x00;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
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
