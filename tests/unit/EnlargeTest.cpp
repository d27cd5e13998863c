#include <gtest/gtest.h>

#include "Enlarge.h"

namespace {

plat::TPixelBuffer Picture(int width, int height, std::vector<uint32_t> pixels) {
  plat::TPixelBuffer p;
  p.Width = width;
  p.Height = height;
  p.Pixels = std::move(pixels);
  return p;
}

TEST(Enlarge, EachPixelBecomesASquareOfTheFactor) {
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

}  // namespace
