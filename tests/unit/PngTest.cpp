/*
 * Encodes small pictures to PNG and reads them back with libpng, so size, colours and opacity are
 * checked independently of the encoder. An empty picture and an unwritable path must be reported
 * as failures.
 */
#include <png.h>

#include <gtest/gtest.h>

#include "Png.h"

namespace {

// Read back with libpng: the pixels as 0x00RRGGBB, and whether each is opaque.
struct TDecoded {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  std::vector<bool> Opaque;
};

// A file libpng rejects gives an empty result, 0 by 0, so the comparisons fail on it.
TDecoded Decode(const std::vector<uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  // Row stride 0 means rows packed without gaps, which the four-byte steps below rely on.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
  TDecoded decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}, {}};
  for (size_t i = 0; i < rgba.size(); i += 4) {
    decoded.Pixels.push_back(uint32_t{rgba[i]} << 16 | uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
    decoded.Opaque.push_back(rgba[i + 3] == 0xFF);
  }
  return decoded;
}

TEST(Png, WritesThePixelsAndWhichOfThemShow) {
  plat::TPixelBuffer picture;
  picture.Resize(3, 2);
  picture.Pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  // The hidden point (1, 1) is index 1 * 3 + 1 = 4 in row order, hence the single false in fifth
  // place.
  const TDecoded decoded = Decode(plat::EncodePng(picture, [](int x, int y) { return !(x == 1 && y == 1); }));
  EXPECT_EQ(decoded.Width, 3);
  EXPECT_EQ(decoded.Height, 2);
  EXPECT_EQ(decoded.Opaque, (std::vector<bool>{true, true, true, true, false, true}));
  // A transparent pixel keeps its colour: only its alpha is 0.
  EXPECT_EQ(decoded.Pixels, picture.Pixels);
  EXPECT_EQ(Decode(plat::EncodePng(picture, nullptr)).Opaque, std::vector<bool>(6, true));
}

TEST(Png, AnEmptyPictureOrAFileThatCannotBeMadeFails) {
  plat::TPixelBuffer picture;
  EXPECT_TRUE(plat::EncodePng(picture, nullptr).empty());
  picture.Resize(2, 2);
  EXPECT_FALSE(plat::WritePng("/nonexistent-folder/x.png", picture, nullptr));
}

}  // namespace
