/*
 * Checks the BMP reader and writer against small files built in memory, so the expected bytes and
 * pixels can be worked out by hand. Palette files come from EncodeBmp8 through SampleFile, and
 * most tests decode that sample as it is or after editing header fields at fixed offsets.
 * True-colour files are assembled byte by byte, so they test the decoder independently of the
 * encoder. The later tests feed damaged files to the decoder and compare a bitmap that reads its
 * stored file with the fully decoded picture.
 */
#include "BmpFile.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "LittleEndian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using toolkit::DecodeBmp;
using toolkit::EncodeBmp8;

namespace {

// A 24- or 32-bit file written by hand, rows given in file order.
std::vector<uint8_t> TrueColourFile(int width, int height, int bits, const std::vector<std::vector<uint32_t>>& fileRows) {
  // BMP rows are padded to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes and are
  // stored in 12, while at 32 bits they fill 12 exactly.
  const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) & ~size_t{3};
  // The zero fill also supplies the fields not written below, such as compression 0
  // (uncompressed), and the row padding.
  std::vector<uint8_t> f(54 + stride * fileRows.size(), 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 2, static_cast<uint32_t>(f.size()));
  Put32(f, 10, 54);
  Put32(f, 14, 40);
  Put32(f, 18, static_cast<uint32_t>(width));
  // A negative height keeps its two's complement bits, so -2 is stored as 0xFFFFFFFE and read back
  // as a top-down file.
  Put32(f, 22, static_cast<uint32_t>(height));
  Put16(f, 26, 1);
  Put16(f, 28, static_cast<uint32_t>(bits));
  for (size_t r = 0; r < fileRows.size(); ++r)
    for (size_t x = 0; x < fileRows[r].size(); ++x) {
      const size_t at = 54 + r * stride + x * bits / 8;
      const uint32_t c = fileRows[r][x];
      // Colours are 0xRRGGBB but the file stores blue first, so the low byte goes out first.
      f[at] = c & 0xFF;
      f[at + 1] = c >> 8 & 0xFF;
      f[at + 2] = c >> 16 & 0xFF;
      if (bits == 32) f[at + 3] = 0xAB;  // alpha, ignored
    }
  return f;
}

// 5 x 3: the width leaves 3 bytes of row padding.
const std::vector<uint32_t> SamplePalette = {0x000000, 0xFFCB00, 0x272727, 0x00E400};
// Given top row first; the encoder turns them over for the file.
const std::vector<uint8_t> SampleIndices = {0, 1, 2, 3, 0,  //
                                            3, 3, 1, 1, 2,  //
                                            2, 0, 0, 1, 3};

// The sample is 94 bytes: 54 of headers, 16 of palette from offset 54, and three 8-byte rows from
// offset 70. The edits in the tests below rely on this layout.
std::vector<uint8_t> SampleFile() { return EncodeBmp8(5, 3, SampleIndices, SamplePalette); }

// The values differ between rows and within them, so a flipped or shifted picture would not pass.
TEST(BmpFile, EncodedPictureDecodesToTheSamePixels) {
  const std::vector<uint8_t> file = SampleFile();
  plat::TPixelBuffer out;
  ASSERT_TRUE(DecodeBmp(file, out));
  ASSERT_EQ(out.Width, 5);
  ASSERT_EQ(out.Height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(out.At(x, y), SamplePalette[SampleIndices[y * 5 + x]]) << x << "," << y;
}

// Checks the raw bytes, because a round trip alone would also pass if encoder and decoder shared
// the same mistake.
TEST(BmpFile, EncoderWritesAStandardBottomUpPaletteFile) {
  const std::vector<uint8_t> file = SampleFile();
  const uint32_t pixelOffset = 14 + 40 + 4 * 4;
  ASSERT_EQ(file.size(), pixelOffset + 8 * 3);  // rows of 5 padded to 8
  EXPECT_EQ(Get32(file, 2), file.size());
  EXPECT_EQ(Get32(file, 10), pixelOffset);
  EXPECT_EQ(Get32(file, 14), 40u);
  EXPECT_EQ(Get32(file, 22), 3u);                 // positive height: bottom-up
  EXPECT_EQ(file[28], 8);                         // bits per pixel
  EXPECT_EQ(Get32(file, 30), 0u);                 // BI_RGB
  EXPECT_EQ(Get32(file, 46), SamplePalette.size());  // colours used
  EXPECT_EQ(Get32(file, 54 + 4), 0x00FFCB00u);    // palette entry 1, BGR0 in memory
  // The first stored row is the picture's bottom row.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + pixelOffset, file.begin() + pixelOffset + 8),
            (std::vector<uint8_t>{2, 0, 0, 1, 3, 0, 0, 0}));
}

// Each call breaks one rule and gets an empty result: a zero width, a negative height, four
// indices for six pixels, no palette, or 257 colours.
TEST(BmpFile, EncoderRejectsArgumentsThatDisagree) {
  const std::vector<uint8_t> four(4, 0);
  const std::vector<uint32_t> grey = {0x808080};
  EXPECT_TRUE(EncodeBmp8(0, 4, {}, grey).empty());
  EXPECT_TRUE(EncodeBmp8(2, -2, four, grey).empty());
  EXPECT_TRUE(EncodeBmp8(2, 3, four, grey).empty());
  EXPECT_TRUE(EncodeBmp8(2, 2, four, {}).empty());
  EXPECT_TRUE(EncodeBmp8(2, 2, four, std::vector<uint32_t>(257, 0)).empty());
  // With a single colour only index 0 is valid, so the 1 is refused.
  EXPECT_TRUE(EncodeBmp8(2, 2, {0, 0, 1, 0}, grey).empty());
  // The upper limit itself is accepted: 256 colours make 255 the last valid index.
  EXPECT_FALSE(EncodeBmp8(2, 2, {0, 0, 255, 0}, std::vector<uint32_t>(256, 0)).empty());
}

// The same stored rows are read under both signs. With height 2 the first stored row, a b c, is
// the bottom one and comes out last; with -2 it comes out first.
TEST(BmpFile, RowOrderFollowsTheSignOfTheHeight) {
  const uint32_t a = 0x102030, b = 0x405060, c = 0x708090, d = 0xA0B0C0, e = 0xD0E0F0, f = 0x010203;
  for (int bits : {24, 32}) {
    const std::vector<std::vector<uint32_t>> rows = {{a, b, c}, {d, e, f}};
    plat::TPixelBuffer up, down;
    ASSERT_TRUE(DecodeBmp(TrueColourFile(3, 2, bits, rows), up)) << bits;
    ASSERT_TRUE(DecodeBmp(TrueColourFile(3, -2, bits, rows), down)) << bits;
    EXPECT_EQ(up.Pixels, (std::vector<uint32_t>{d, e, f, a, b, c})) << bits;
    EXPECT_EQ(down.Pixels, (std::vector<uint32_t>{a, b, c, d, e, f})) << bits;
  }
  // An 8-bit top-down file is the encoder's file with its rows reversed and its height negated.
  std::vector<uint8_t> file = SampleFile();
  const size_t offset = Get32(file, 10);
  std::vector<uint8_t> flipped = file;
  // Whole 8-byte rows are swapped, padding included: row 0 takes row 2, and row 1 stays in place.
  for (size_t r = 0; r < 3; ++r)
    for (size_t i = 0; i < 8; ++i) flipped[offset + r * 8 + i] = file[offset + (2 - r) * 8 + i];
  Put32(flipped, 22, static_cast<uint32_t>(-3));
  plat::TPixelBuffer fromUp, fromDown;
  ASSERT_TRUE(DecodeBmp(file, fromUp));
  ASSERT_TRUE(DecodeBmp(flipped, fromDown));
  EXPECT_EQ(fromUp.Pixels, fromDown.Pixels);
}

// Every case starts from a fresh valid sample and applies one edit, so the rejection can be put
// down to that edit. The three shorter cuts end inside the file header (10 of 14 bytes), the info
// header (40 of 54) and the palette (60 of 70). A width and height of 0x10000 multiply to 2^32,
// which wraps to 0 in 32 bits. Index 4 is one past the four colours.
TEST(BmpFile, MalformedFilesAreRejectedAndLeaveTheOutputAlone) {
  using TEdit = std::function<void(std::vector<uint8_t>&)>;
  const struct {
    const char* Name;
    TEdit Edit;
  } cases[] = {
      {"empty", [](auto& f) { f.clear(); }},
      {"truncated file header", [](auto& f) { f.resize(10); }},
      {"truncated info header", [](auto& f) { f.resize(40); }},
      {"truncated palette", [](auto& f) { f.resize(60); }},
      {"truncated pixels", [](auto& f) { f.pop_back(); }},
      {"wrong magic", [](auto& f) { f[1] = 'A'; }},
      {"pixel offset past the end", [](auto& f) { Put32(f, 10, static_cast<uint32_t>(f.size()) + 1); }},
      {"pixel offset huge", [](auto& f) { Put32(f, 10, 0xFFFFFFF0u); }},
      {"pixel offset inside the palette", [](auto& f) { Put32(f, 10, 60); }},
      {"core header", [](auto& f) { Put32(f, 14, 12); }},
      {"header size huge", [](auto& f) { Put32(f, 14, 0xFFFFFFFFu); }},
      {"width zero", [](auto& f) { Put32(f, 18, 0); }},
      {"width negative", [](auto& f) { Put32(f, 18, static_cast<uint32_t>(-5)); }},
      {"height zero", [](auto& f) { Put32(f, 22, 0); }},
      {"height most negative", [](auto& f) { Put32(f, 22, 0x80000000u); }},
      {"width times height overflows", [](auto& f) { Put32(f, 18, 0x7FFFFFFF), Put32(f, 22, 0x7FFFFFFF); }},
      {"width times height past 32 bits", [](auto& f) { Put32(f, 18, 0x10000), Put32(f, 22, 0x10000); }},
      {"wider than the data", [](auto& f) { Put32(f, 18, 6000); }},
      {"two planes", [](auto& f) { Put16(f, 26, 2); }},
      {"4 bits per pixel", [](auto& f) { Put16(f, 28, 4); }},
      {"16 bits per pixel", [](auto& f) { Put16(f, 28, 16); }},
      {"run-length compressed", [](auto& f) { Put32(f, 30, 1); }},
      {"more than 256 colours", [](auto& f) { Put32(f, 46, 257); }},
      {"palette index beyond the palette", [](auto& f) { f[Get32(f, 10) + 2] = 4; }},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file = SampleFile();
    c.Edit(file);
    plat::TPixelBuffer out;
    // A recognisable one-pixel picture, so that a decoder that resizes or writes before it has
    // finished checking is caught.
    out.Resize(1, 1, 0xABCDEF);
    EXPECT_FALSE(DecodeBmp(file, out)) << c.Name;
    toolkit::TBmpView view;
    // The view must apply the same checks, since it too is handed the raw file.
    EXPECT_FALSE(toolkit::ViewBmp8(file, view)) << c.Name;
    EXPECT_EQ(out.Width, 1) << c.Name;
    EXPECT_EQ(out.Pixels, std::vector<uint32_t>{0xABCDEF}) << c.Name;
  }
}

// A picture built into the program is read where it lies: row by row, whole, or once its
// pixels are asked for, the same pixels as decoding it gives, stored either way up.
TEST(BmpFile, AStoredPictureGivesTheDecodedPixels) {
  for (const bool topDown : {false, true}) {
    std::vector<uint8_t> file = SampleFile();
    // Only the sign changes here, not the row order, so this picture is the sample upside down; it
    // is compared with its own decoding.
    if (topDown) Put32(file, 22, static_cast<uint32_t>(-3));
    plat::TPixelBuffer decoded;
    ASSERT_TRUE(DecodeBmp(file, decoded)) << topDown;
    toolkit::TBitmap stored;
    // The file is declared before the bitmap and so outlives it, which matters while the bitmap
    // still reads from those bytes.
    stored.LoadFromStoredBmp(file);
    ASSERT_EQ(stored.Width(), 5);
    ASSERT_EQ(stored.Height(), 3);
    for (int y = 0; y < 3; ++y) {
      uint32_t row[3] = {};
      // Copies columns 1 to 3 and leaves out both edges, so ignoring the starting column would
      // show. This runs before Pixels() is called, while the rows still come from the stored file.
      stored.CopyRow(1, y, 3, row);
      EXPECT_EQ(std::vector<uint32_t>(row, row + 3), std::vector<uint32_t>(decoded.Row(y) + 1, decoded.Row(y) + 4))
          << "row " << y << (topDown ? ", top-down" : "");
    }
    // The first call to Pixels() makes the pixel buffer, so it has to come after the row checks
    // above.
    EXPECT_EQ(stored.Pixels().Pixels, decoded.Pixels) << topDown;
    // Made once, the pixels are the picture from then on.
    stored.Pixels().At(0, 0) = 0x123456;
    // CopyRow must now see the edited pixel; reading the stored file again would give the old
    // colour.
    uint32_t first = 0;
    stored.CopyRow(0, 0, 1, &first);
    EXPECT_EQ(first, 0x123456u);
  }
  // Other depths are decoded at once; a bad file is refused as LoadFromBmp refuses it.
  toolkit::TBitmap trueColour;
  // The file is a temporary that is gone after this statement, so the next check needs pixels that
  // no longer depend on it.
  trueColour.LoadFromStoredBmp(TrueColourFile(2, 1, 24, {{0x010203, 0x040506}}));
  EXPECT_EQ(trueColour.Pixels().Pixels, (std::vector<uint32_t>{0x010203, 0x040506}));
  std::vector<uint8_t> bad = SampleFile();
  // The third pixel of the first stored row gets index 4, beyond the four colours.
  bad[Get32(bad, 10) + 2] = 4;
  toolkit::TBitmap refused;
  EXPECT_THROW(refused.LoadFromStoredBmp(bad), toolkit::Exception);
}

TEST(BmpFile, EveryTruncationIsRejected) {
  const std::vector<uint8_t> file = SampleFile();
  plat::TPixelBuffer out;
  // The longest cut, 93 bytes, loses only a padding byte of the last row and is still refused.
  for (size_t n = 0; n < file.size(); ++n)
    EXPECT_FALSE(DecodeBmp(std::span(file.data(), n), out)) << n << " bytes";
}

TEST(BmpFile, CorruptedHeadersNeverReadOutOfBounds) {
  // Each single-byte corruption of the headers and palette is either rejected or gives a
  // consistent picture; under a sanitizer this also checks every read.
  const std::vector<uint8_t> file = SampleFile();
  const size_t headerEnd = Get32(file, 10);
  // Runs over the 70 bytes before the pixels, with five values each: the extremes and those around
  // the sign bit.
  for (size_t at = 0; at < headerEnd; ++at)
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
      // A new copy each time keeps the corruptions from adding up.
      std::vector<uint8_t> bad = file;
      bad[at] = value;
      plat::TPixelBuffer out;
      // Some changes are harmless, such as another palette colour or a value the byte already had,
      // so success is allowed.
      if (!DecodeBmp(bad, out)) continue;
      // Widening before the multiplication keeps the product from overflowing int.
      EXPECT_EQ(out.Pixels.size(), static_cast<size_t>(out.Width) * out.Height) << at;
    }
}

}  // namespace
