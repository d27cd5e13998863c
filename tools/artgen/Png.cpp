/*
 * Writes a pixel buffer as an 8-bit RGBA PNG through libpng, one converted row at a time. The file
 * handle closes itself on each return, while the libpng structures are released by hand.
 */
#include "Png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

bool WritePngFile(const std::string& path, const plat::TPixelBuffer& pixels, uint32_t transparent) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a failure by jumping back to this setjmp, which
  // then returns non-zero and leads into the clean-up.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, pixels.Width, pixels.Height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // No timestamps, so that the same picture gives the same file.
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(pixels.Width) * 4);
  for (int y = 0; y < pixels.Height; ++y) {
    for (int x = 0; x < pixels.Width; ++x) {
      const uint32_t p = pixels.At(x, y);
      png_byte* o = &row[static_cast<size_t>(x) * 4];
      // Splits 0x00RRGGBB into bytes: 0xFFCB00 becomes FF, CB, 00, with the alpha byte following.
      o[0] = static_cast<png_byte>(p >> 16);
      o[1] = static_cast<png_byte>(p >> 8);
      o[2] = static_cast<png_byte>(p);
      o[3] = p == transparent ? 0 : 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}
