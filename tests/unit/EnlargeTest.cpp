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
// exactly at the ends of the int range too. For each factor: the ends of the range, and each
// side of 0 and of one factor either way, against the quotient worked out in 64 bits.
TEST(Enlarge, ReducedIsExactFloorAndCeilingOverTheWholeIntRange) {
  const auto floorOf = [](int64_t v, int64_t f) { return v >= 0 ? v / f : -((-v + f - 1) / f); };
  const auto ceilingOf = [](int64_t v, int64_t f) { return v >= 0 ? (v + f - 1) / f : -(-v / f); };
  // The reference itself, where 32 bits would overflow.
  EXPECT_EQ(floorOf(INT_MIN, 3), -715827883);
  EXPECT_EQ(ceilingOf(INT_MIN, 3), -715827882);
  EXPECT_EQ(ceilingOf(INT_MAX, 8), 268435456);
  EXPECT_EQ(floorOf(-3, 2), -2);
  EXPECT_EQ(ceilingOf(-3, 2), -1);
  for (int factor : {1, 2, 3, 8}) {
    for (int64_t value : {int64_t{INT_MIN}, int64_t{INT_MIN} + 1, int64_t{-factor} - 1, int64_t{-factor},
                          int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{factor} - 1, int64_t{factor},
                          int64_t{factor} + 1, int64_t{INT_MAX} - 1, int64_t{INT_MAX}}) {
      const int v = static_cast<int>(value);
      const int floor = static_cast<int>(floorOf(value, factor)), ceiling = static_cast<int>(ceilingOf(value, factor));
      EXPECT_EQ(plat::Reduced(v, factor), floor) << v << " / " << factor;
      // A rectangle's left and top take the floor, its right and bottom the ceiling.
      EXPECT_EQ(plat::Reduced(plat::TRect{v, v, v, v}, factor), (plat::TRect{floor, floor, ceiling, ceiling}))
          << v << " / " << factor;
    }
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
