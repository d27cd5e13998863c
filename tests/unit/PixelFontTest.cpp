/*
 * Checks the built-in bitmap font by drawing text into small buffers and looking at which pixels
 * changed. A buffer starts out filled with Paper, text is drawn in Ink, and the inked positions
 * are gathered into a set that can be compared with expected positions, cell limits, a clip or
 * another glyph. Widths are checked both against fixed numbers and against where the ink ends up.
 */
#include "PixelFont.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using toolkit::DrawPixelText;
using toolkit::PixelFontHeight;
using toolkit::PixelTextWidth;

namespace {

// Ink and Paper must differ, since a pixel counts as drawn only when it equals Ink exactly.
constexpr uint32_t Ink = 0xFFFFFF;
constexpr uint32_t Paper = 0x123456;

plat::TPixelBuffer Blank(int w, int h) {
  plat::TPixelBuffer b;
  b.Resize(w, h, Paper);
  return b;
}

// A set of (x, y) pairs ignores the order of drawing and can itself be an element of a set, which
// the comparison of glyphs needs.
std::set<std::pair<int, int>> InkedPixels(const plat::TPixelBuffer& b) {
  std::set<std::pair<int, int>> inked;
  for (int y = 0; y < b.Height; ++y)
    for (int x = 0; x < b.Width; ++x)
      if (b.At(x, y) == Ink) inked.insert({x, y});
  return inked;
}

plat::TRect Whole(const plat::TPixelBuffer& b) { return {0, 0, b.Width, b.Height}; }

TEST(PixelFont, WidthsAreSumsOfAdvancesIncludingTheLastSpacing) {
  const std::pair<std::string, int> cases[] = {
      {"", 0}, {" ", 3}, {"I", 4}, {"M", 6}, {"i", 2}, {"67 MBytes", 46}, {"8 GBytes", 40}, {"Label1", 29},
  };
  for (const auto& [text, width] : cases) EXPECT_EQ(PixelTextWidth(text), width) << '"' << text << '"';
  // Widths add up across a split, so pieces drawn one after another line up with the whole text.
  EXPECT_EQ(PixelTextWidth("67 MBytes"), PixelTextWidth("67 ") + PixelTextWidth("MBytes"));
}

TEST(PixelFont, GlyphPixelsLandAtTheirOffsetFromTheCellCorner) {
  plat::TPixelBuffer b = Blank(30, 30);
  DrawPixelText(b, 10, 20, "IT", Ink, Whole(b));
  std::set<std::pair<int, int>> expected;
  for (int x = 10; x <= 12; ++x) expected.insert({x, 20}), expected.insert({x, 26});  // I: bars
  for (int y = 21; y <= 25; ++y) expected.insert({11, y});                               // I: stem
  for (int x = 14; x <= 18; ++x) expected.insert({x, 20});                               // T after 4
  for (int y = 21; y <= 26; ++y) expected.insert({16, y});
  EXPECT_EQ(InkedPixels(b), expected);
}

TEST(PixelFont, DescendersUseTheLastTwoRowsOfTheCell) {
  plat::TPixelBuffer b = Blank(10, 12);
  DrawPixelText(b, 0, 1, "g", Ink, Whole(b));
  int lowest = 0;
  for (const auto& [x, y] : InkedPixels(b)) lowest = std::max(lowest, y);
  // The text starts at row 1, so the last row of its cell is 1 + PixelFontHeight - 1.
  EXPECT_EQ(lowest, 1 + PixelFontHeight - 1);
}

TEST(PixelFont, OnlySetPixelsAreWritten) {
  plat::TPixelBuffer b = Blank(20, 12);
  DrawPixelText(b, 1, 1, "o", Ink, Whole(b));
  EXPECT_EQ(b.At(3, 5), Paper);  // inside the ring
  EXPECT_EQ(b.At(0, 0), Paper);
  EXPECT_FALSE(InkedPixels(b).empty());
}

TEST(PixelFont, EveryGlyphHasInkInsideItsCellAndNoTwoAreAlike) {
  std::set<std::set<std::pair<int, int>>> seen;
  // Starts after the space (0x20), which has a width but no ink.
  for (int c = 0x21; c <= 0x7E; ++c) {
    const std::string text(1, static_cast<char>(c));
    plat::TPixelBuffer b = Blank(20, 20);
    DrawPixelText(b, 5, 5, text, Ink, Whole(b));
    const auto inked = InkedPixels(b);
    ASSERT_FALSE(inked.empty()) << text;
    for (const auto& [x, y] : inked) {
      EXPECT_GE(x, 5) << text;
      EXPECT_LT(x, 5 + PixelTextWidth(text) - 1) << text << ": ink in the spacing column";
      EXPECT_GE(y, 5) << text;
      EXPECT_LT(y, 5 + PixelFontHeight) << text;
    }
    // insert reports false when an equal set is already there, meaning that two characters have
    // the same pixels.
    EXPECT_TRUE(seen.insert(inked).second) << text << " looks like another glyph";
  }
}

TEST(PixelFont, DrawingStaysInsideTheClipAndTheBuffer) {
  // A clip inside the buffer, an empty one, one far larger than the buffer, and one near its right
  // end. Starting at row -2 and at columns from -20 to 30 also cuts glyphs at the edges.
  const plat::TRect clips[] = {{3, 2, 12, 7}, {0, 0, 0, 0}, {-50, -50, 500, 500}, {20, 0, 10, 9}};
  for (const plat::TRect& clip : clips) {
    for (int x : {-20, -3, 0, 5, 30}) {
      plat::TPixelBuffer b = Blank(32, 10);
      DrawPixelText(b, x, -2, "WMg@#%", Ink, clip);
      for (const auto& [px, py] : InkedPixels(b)) EXPECT_TRUE(clip.Contains(px, py)) << px << "," << py;
    }
  }
  // A partly clipped text draws what the clip lets through, exactly as unclipped there.
  plat::TPixelBuffer full = Blank(40, 10);
  plat::TPixelBuffer part = Blank(40, 10);
  const plat::TRect clip{4, 3, 17, 8};
  DrawPixelText(full, 1, 0, "WMg@#%", Ink, Whole(full));
  DrawPixelText(part, 1, 0, "WMg@#%", Ink, clip);
  // Inside the clip both buffers must agree pixel by pixel; outside it, part must still be Paper.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(part.At(x, y), clip.Contains(x, y) ? full.At(x, y) : Paper);
}

TEST(PixelFont, BytesOutsidePrintableAsciiDrawAsQuestionMarks) {
  // The literal is split after \x7F because the b would otherwise be read as another hex digit,
  // and the explicit length 2 keeps the zero byte in the string.
  const std::pair<std::string, std::string> cases[] = {
      {"\xC3\xA9", "??"},        // UTF-8 e acute: one mark per byte
      {"a\x7F" "b", "a?b"},
      {std::string("\x1F\x00", 2), "??"},
      {"\xFF", "?"},
  };
  for (const auto& [text, shown] : cases) {
    // Measuring and drawing must substitute alike, or text following such a byte would be
    // misplaced.
    EXPECT_EQ(PixelTextWidth(text), PixelTextWidth(shown));
    plat::TPixelBuffer a = Blank(40, 10);
    plat::TPixelBuffer b = Blank(40, 10);
    DrawPixelText(a, 0, 0, text, Ink, Whole(a));
    DrawPixelText(b, 0, 0, shown, Ink, Whole(b));
    EXPECT_EQ(a.Pixels, b.Pixels) << shown;
  }
}

}  // namespace
