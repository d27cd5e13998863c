/*
 * Checks the integer scaling between a small picture and its enlarged copy, in both directions.
 * Pictures grow by repeating pixels, whole or one area at a time into an existing buffer, while
 * coordinates on the enlarged side are reduced back with floor and ceiling. Much of the data sits
 * at the ends of the int range, where a plain multiplication or negation would overflow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "Enlarge.h"

namespace {

// Pixels are given row by row from the top; nothing here checks that their number is width times
// height, so the caller must see to it.
plat::TPixelBuffer Picture(int width, int height, std::vector<uint32_t> pixels) {
  plat::TPixelBuffer p;
  p.Width = width;
  p.Height = height;
  p.Pixels = std::move(pixels);
  return p;
}

TEST(Enlarge, EachPixelBecomesASquareOfTheFactor) {
  // Four different values, so that swapped rows and columns or a misplaced square would show.
  const plat::TPixelBuffer art = Picture(2, 2, {1, 2, 3, 4});
  const struct {
    int Factor;
    plat::TPixelBuffer Expected;
  } cases[] = {
      {1, art},
      {2, Picture(4, 4, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4})},
      {3, Picture(6, 6, {1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2,
                         3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4, 3, 3, 3, 4, 4, 4})},
      {0, Picture(0, 0, {})},
  };
  for (const auto& c : cases) {
    // With factor 2 the pixel 2 at (1, 0) fills columns 2 and 3 of rows 0 and 1. Factor 0 gives an
    // empty picture rather than an exception.
    const plat::TPixelBuffer big = plat::Enlarged(art, c.Factor);
    EXPECT_EQ(big.Width, c.Expected.Width) << c.Factor;
    EXPECT_EQ(big.Height, c.Expected.Height) << c.Factor;
    EXPECT_EQ(big.Pixels, c.Expected.Pixels) << c.Factor;
  }
  // Not square: rows and columns each by the factor.
  const plat::TPixelBuffer wide = plat::Enlarged(Picture(3, 1, {5, 6, 7}), 2);
  EXPECT_EQ(wide.Width, 6);
  EXPECT_EQ(wide.Height, 2);
  EXPECT_EQ(wide.Pixels, (std::vector<uint32_t>{5, 5, 6, 6, 7, 7, 5, 5, 6, 6, 7, 7}));
}

// Pixels left of the picture round towards minus infinity, right edges towards plus infinity,
// exactly at the ends of the int range too.
TEST(Enlarge, ReducedIsExactFloorAndCeilingOverTheWholeIntRange) {
  const struct {
    // C++ division truncates towards zero, so negative values need care: -3 / 2 is -1 in C++,
    // which is the ceiling of -1.5, while the floor is -2.
    int Value, Factor, Floor, Ceiling;
  } cases[] = {
      {INT_MIN, 2, -1073741824, -1073741824},
      {INT_MIN + 1, 2, -1073741824, -1073741823},
      {-3, 2, -2, -1},
      {-2, 2, -1, -1},
      {-1, 2, -1, 0},
      {0, 2, 0, 0},
      {1, 2, 0, 1},
      {INT_MAX, 2, 1073741823, 1073741824},
      {INT_MIN, 3, -715827883, -715827882},
      {INT_MIN + 1, 3, -715827883, -715827882},
      {-4, 3, -2, -1},
      {-3, 3, -1, -1},
      {-1, 3, -1, 0},
      {2, 3, 0, 1},
      {3, 3, 1, 1},
      {INT_MAX, 3, 715827882, 715827883},
      {INT_MIN, 8, -268435456, -268435456},
      {INT_MIN + 1, 8, -268435456, -268435455},
      {-9, 8, -2, -1},
      {-8, 8, -1, -1},
      {-1, 8, -1, 0},
      {7, 8, 0, 1},
      {8, 8, 1, 1},
      {INT_MAX, 8, 268435455, 268435456},
      {INT_MIN, 1, INT_MIN, INT_MIN},
      {INT_MAX, 1, INT_MAX, INT_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::Reduced(c.Value, c.Factor), c.Floor) << c.Value << " / " << c.Factor;
    // A rectangle's left and top take the floor, its right and bottom the ceiling.
    const plat::TRect r = plat::Reduced(plat::TRect{c.Value, c.Value, c.Value, c.Value}, c.Factor);
    EXPECT_EQ(r, (plat::TRect{c.Floor, c.Floor, c.Ceiling, c.Ceiling})) << c.Value << " / " << c.Factor;
  }
}

TEST(Enlarge, AFactorBelowOneIsRefused) {
  for (int factor : {0, -1, -2, INT_MIN}) {
    EXPECT_THROW(plat::Reduced(5, factor), std::invalid_argument) << factor;
    EXPECT_THROW(plat::Reduced(plat::TRect{0, 0, 4, 4}, factor), std::invalid_argument) << factor;
    // Unlike Reduced, EnlargeArea does not throw for such a factor; it leaves the target as it
    // was, here all 9s.
    plat::TPixelBuffer big = Picture(2, 2, {9, 9, 9, 9});
    plat::EnlargeArea(Picture(1, 1, {1}), {0, 0, 1, 1}, factor, big);
    EXPECT_EQ(big.Pixels, (std::vector<uint32_t>{9, 9, 9, 9})) << factor;
  }
}

// Areas reaching anywhere in the int range are cut to the picture and to what `big` holds.
TEST(Enlarge, AnAreaIsCutToThePictureWhereverItReaches) {
  const plat::TPixelBuffer art = Picture(2, 2, {1, 2, 3, 4});
  const struct {
    // Areas count in pixels of the small picture. {1, INT_MIN, INT_MAX, 1} is cut to column 1 of
    // row 0, the pixel 2, which lands on columns 2 and 3 of rows 0 and 1.
    plat::TRect Area;
    std::vector<uint32_t> Expected;
  } cases[] = {
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
      {{1, INT_MIN, INT_MAX, 1}, {0, 0, 2, 2, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{INT_MIN, 1, 1, INT_MAX}, {0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 3, 3, 0, 0}},
      {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, std::vector<uint32_t>(16, 0)},
      {{-5, -5, 0, 0}, std::vector<uint32_t>(16, 0)},
  };
  for (const auto& c : cases) {
    plat::TPixelBuffer big;
    // A new zeroed buffer for each area, so a 0 in Expected means the pixel was not written.
    big.Resize(4, 4);
    plat::EnlargeArea(art, c.Area, 2, big);
    EXPECT_EQ(big.Pixels, c.Expected) << c.Area.Left << "," << c.Area.Top << "," << c.Area.Right << "," << c.Area.Bottom;
  }
  // An enlarged rectangle keeps to the int range rather than wrapping round.
  EXPECT_EQ(plat::Enlarged(plat::TRect{INT_MIN, -1, 1, INT_MAX}, 8),
            (plat::TRect{INT_MIN, -8, 8, INT_MAX}));
}

}  // namespace
