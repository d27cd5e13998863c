// The committed pictures: their sizes, their shared palette, and the features the overlays
// are placed on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "LittleEndian.h"

using toolkit::DecodeBmp;

namespace {

// The source tree: given by the build, or else found from this file's own path.
std::filesystem::path SourceDir() {
#ifdef PG_SOURCE_DIR
  return PG_SOURCE_DIR;
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
#endif
}

std::vector<uint8_t> ReadResource(const std::string& name) {
  std::ifstream file(SourceDir() / "app" / "resources" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

plat::TPixelBuffer Decode(const std::string& name) {
  plat::TPixelBuffer picture;
  EXPECT_TRUE(DecodeBmp(ReadResource(name), picture)) << name;
  return picture;
}

constexpr int BodyTop = 19;  // the body picture's first row, in window rows
constexpr uint32_t Black = 0x000000;

bool IsCellGrey(uint32_t c) { return c == 0x464646 || c == 0x4E4E4E; }

TEST(Artwork, PicturesHaveTheirSizesAndShareOneEightBitPalette) {
  const struct {
    const char* Name;
    int Width;
    int Height;
  } pictures[] = {{"TitleStrip.bmp", 124, 19}, {"Body.bmp", 274, 93}, {"FrameA.bmp", 22, 30},
                  {"FrameB.bmp", 22, 30},      {"Greeting.bmp", 22, 30}, {"Icon.bmp", 32, 32}};
  std::vector<uint8_t> firstPalette;
  for (const auto& p : pictures) {
    const std::vector<uint8_t> file = ReadResource(p.Name);
    ASSERT_GE(file.size(), 54u) << p.Name;
    EXPECT_EQ(file[28], 8) << p.Name;
    const size_t colours = Get32(file, 46);
    EXPECT_GE(colours, 1u) << p.Name;
    EXPECT_LE(colours, 218u) << p.Name;
    ASSERT_GE(file.size(), 54 + 4 * colours) << p.Name;
    const std::vector<uint8_t> palette(file.begin() + 54, file.begin() + static_cast<ptrdiff_t>(54 + 4 * colours));
    if (firstPalette.empty()) firstPalette = palette;
    EXPECT_EQ(palette, firstPalette) << p.Name << " has a palette of its own";

    const plat::TPixelBuffer picture = Decode(p.Name);
    EXPECT_EQ(picture.Width, p.Width) << p.Name;
    EXPECT_EQ(picture.Height, p.Height) << p.Name;
  }
}

TEST(Artwork, WellsHoldTwentyDarkCellsInABlackFrame) {
  const plat::TPixelBuffer body = Decode("Body.bmp");
  ASSERT_EQ(body.Height, 93);
  for (int frameTop : {44, 71}) {
    SCOPED_TRACE(frameTop);
    const int frameBottom = frameTop + 16;
    auto at = [&](int x, int windowY) { return body.At(x, windowY - BodyTop); };
    // Two black rows and columns: the segments' outlines fall on the inner ones.
    for (int x = 108; x <= 250; ++x)
      for (int y : {frameTop, frameTop + 1, frameBottom - 1, frameBottom}) EXPECT_EQ(at(x, y), Black) << x << "," << y;
    for (int y = frameTop; y <= frameBottom; ++y)
      for (int x : {108, 109, 249, 250}) EXPECT_EQ(at(x, y), Black) << x << "," << y;
    for (int y = frameTop + 2; y <= frameBottom - 2; ++y) {
      for (int i = 0; i < 20; ++i)
        for (int x = 110 + 7 * i; x <= 115 + 7 * i; ++x) EXPECT_TRUE(IsCellGrey(at(x, y))) << x << "," << y;
      for (int i = 0; i < 19; ++i) EXPECT_EQ(at(116 + 7 * i, y), Black) << 116 + 7 * i << "," << y;
    }
    // The trough's edge just outside the frame is not black, so the frame reads as a frame.
    EXPECT_NE(at(107, frameTop + 5), Black);
    EXPECT_NE(at(251, frameTop + 5), Black);
    EXPECT_NE(at(150, frameTop - 1), Black);
    EXPECT_NE(at(150, frameBottom + 1), Black);
  }
}

TEST(Artwork, MemoryTextSitsOnAPlainChipFace) {
  const plat::TPixelBuffer body = Decode("Body.bmp");
  // Room for a text such as "67 MBytes" from x 28, nine rows from y 80.
  for (int y = 80; y <= 88; ++y)
    for (int x = 28; x <= 72; ++x) EXPECT_EQ(body.At(x, y - BodyTop), 0x272727u) << x << "," << y;
}

TEST(Artwork, TabRunsOnIntoTheBodysTopRow) {
  const plat::TPixelBuffer body = Decode("Body.bmp");
  EXPECT_EQ(body.At(0, 0), 0xFFFF66u);
  for (int x = 1; x <= 120; ++x) EXPECT_EQ(body.At(x, 0), 0xFFCB00u) << x;
  EXPECT_EQ(body.At(121, 0), 0xFF9800u);
}

TEST(Artwork, GreetingFramesContinueTheBodysCorner) {
  const plat::TPixelBuffer body = Decode("Body.bmp");
  const plat::TPixelBuffer a = Decode("FrameA.bmp");
  const plat::TPixelBuffer b = Decode("FrameB.bmp");
  ASSERT_EQ(Decode("Greeting.bmp").Pixels, b.Pixels);
  ASSERT_NE(a.Pixels, b.Pixels);
  for (const plat::TPixelBuffer* frame : {&a, &b}) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 22; ++x) {
        const bool frameLines = x >= 15 || y >= 23;
        const bool wellEdge = x == 0 && y <= 7;
        if (frameLines || wellEdge) {
          EXPECT_EQ(frame->At(x, y), body.At(252 + x, 82 - BodyTop + y)) << x << "," << y;
        }
      }
  }
  // The frames differ only on the tree.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 22; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        EXPECT_TRUE(x >= 1 && x <= 14 && y >= 1 && y <= 15) << x << "," << y;
      }
}

}  // namespace
