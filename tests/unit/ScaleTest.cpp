/*
 * Checks the calculations behind enlarged display with tables of inputs and expected results. The
 * first tests settle which whole factor applies, from a resolution, a desktop setting or the
 * user's request. The later ones use a factor to map window coordinates back to the form and to
 * enlarge part of a picture. No window is needed.
 */
#include <gtest/gtest.h>

#include "Enlarge.h"
#include "Scale.h"

namespace {

TEST(Scale, TheDisplaysResolutionGivesTheNearestWholeScaleHalvesDown) {
  // 96 dpi is scale 1. 144 is exactly 1.5 and goes down to 1, 145 goes up to 2; 240 is 2.5 and
  // stays at 2, 241 gives 3. Results are held between 1 and 8, so zero and negative resolutions
  // give 1 and twenty times 96 gives 8.
  const struct {
    double Dpi;
    int Scale;
  } cases[] = {{96, 1},  {120, 1}, {144, 1}, {145, 2}, {168, 2}, {192, 2}, {240, 2}, {241, 3},
               {288, 3}, {72, 1},  {0, 1},   {-96, 1}, {96.0 * 20, 8}};
  for (const auto& c : cases) EXPECT_EQ(plat::ScaleForDpi(c.Dpi), c.Scale) << c.Dpi;
}

TEST(Scale, TheDesktopsResolutionSettingIsReadAsWrittenOrNotAtAll) {
  // 0 means no usable resolution. A text with a sign, comma, exponent or blank is refused as a
  // whole: "96 " gives 0, not 96. A point needs a digit before it but none after it.
  const struct {
    const char* Text;
    double Dpi;
  } cases[] = {{"96", 96},   {"192", 192}, {"120.5", 120.5}, {"144.", 144}, {"0", 0},    {"", 0},
               {".5", 0},    {"96,0", 0},  {"-96", 0},       {"96 ", 0},    {"1e3", 0},  {"abc", 0},
               {"192.0", 192}, {"168.25", 168.25}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(plat::ParseDpi(c.Text), c.Dpi) << '"' << c.Text << '"';
}

TEST(Scale, TheCommandLineOverTheEnvironmentAndRefusedValuesSaySo) {
  // Scale 0 means that nothing valid was requested. A refused command line value falls back to the
  // environment, so "x" with "3" gives 3 and one refusal. An empty environment value counts as
  // unset, but an empty "--scale=" is refused.
  const struct {
    std::vector<std::string> Args;
    const char* Environment;
    int Scale;
    size_t Refused;
  } cases[] = {
      {{}, nullptr, 0, 0},
      {{"--scale", "2"}, nullptr, 2, 0},
      {{"--scale=3"}, nullptr, 3, 0},
      {{}, "4", 4, 0},
      {{}, "", 0, 0},
      {{"--scale", "2"}, "5", 2, 0},
      {{"--scale", "8"}, nullptr, 8, 0},
      {{"--scale", "0"}, nullptr, 0, 1},
      {{"--scale", "9"}, nullptr, 0, 1},
      {{"--scale", "-1"}, nullptr, 0, 1},
      {{"--scale", "1.5"}, nullptr, 0, 1},
      {{"--scale", "two"}, nullptr, 0, 1},
      {{"--scale"}, nullptr, 0, 1},
      {{"--scale="}, nullptr, 0, 1},
      {{"--scale", "02"}, nullptr, 2, 0},
      {{"--scale", "x"}, "3", 3, 1},
      {{}, "12", 0, 1},
      {{"--scale=0"}, "0", 0, 2},
  };
  for (const auto& c : cases) {
    const plat::TScaleRequest request = plat::ParseScaleRequest(c.Args, c.Environment);
    const std::string what = (c.Args.empty() ? std::string() : c.Args.back()) + " / " + (c.Environment ? c.Environment : "-");
    EXPECT_EQ(request.Scale, c.Scale) << what;
    EXPECT_EQ(request.Refused.size(), c.Refused) << what;
  }
  const plat::TScaleRequest refused = plat::ParseScaleRequest({"--scale", "0"}, nullptr);
  ASSERT_EQ(refused.Refused.size(), 1u);
  EXPECT_EQ(refused.Refused[0], "--scale \"0\" refused: a scale is a whole number from 1 to 8");
  // What standard error shows on Linux and the message box on Windows, a line for each.
  EXPECT_EQ(plat::RefusalText(plat::ParseScaleRequest({"--scale=x", "--scale", "9"}, "10")),
            "pulsegrid: --scale \"x\" refused: a scale is a whole number from 1 to 8\n"
            "pulsegrid: --scale \"9\" refused: a scale is a whole number from 1 to 8\n"
            "pulsegrid: PULSEGRID_SCALE \"10\" refused: a scale is a whole number from 1 to 8\n");
  // A valid command line value settles the matter, so the bad environment value behind it isn't
  // reported.
  EXPECT_EQ(plat::RefusalText(plat::ParseScaleRequest({"--scale", "2"}, "10")), "");
}

TEST(Scale, WindowPixelsMapBackOntoTheFormsPixels) {
  // The division rounds down, not toward zero as C++ does: -1 at factor 2 belongs to form pixel
  // -1. Otherwise the pixels on both sides of the origin would fall together on 0.
  const struct {
    int Coordinate, Factor, Reduced;
  } points[] = {{0, 2, 0}, {1, 2, 0}, {2, 2, 1}, {-1, 2, -1}, {-2, 2, -1}, {-3, 2, -2}, {8, 3, 2}, {9, 3, 3}};
  for (const auto& p : points) EXPECT_EQ(plat::Reduced(p.Coordinate, p.Factor), p.Reduced) << p.Coordinate;
  // An exposed area maps onto every form pixel it touches.
  EXPECT_EQ(plat::Reduced(plat::TRect{3, 4, 7, 8}, 2), (plat::TRect{1, 2, 4, 4}));
  // Edges on a multiple of the factor don't grow. In the case above, 3 to 7 at factor 2 widens to
  // 1 to 4, the near edge rounding down and the far edge up.
  EXPECT_EQ(plat::Reduced(plat::TRect{-3, 0, 3, 3}, 3), (plat::TRect{-1, 0, 1, 1}));
}

TEST(Scale, AnEnlargedAreaLeavesTheRestOfThePictureAsItWas) {
  plat::TPixelBuffer picture;
  picture.Resize(3, 2);
  picture.Pixels = {1, 2, 3, 4, 5, 6};
  plat::TPixelBuffer big;
  // The fill value 9 occurs nowhere in the picture, so any pixel written outside the area would
  // show.
  big.Resize(6, 4, 9);
  // The area is in the small picture's pixels with right and bottom excluded: it covers 5 and 6,
  // which land in columns 2 to 5 of rows 2 and 3.
  plat::EnlargeArea(picture, {1, 1, 3, 2}, 2, big);
  EXPECT_EQ(big.Pixels, (std::vector<uint32_t>{9, 9, 9, 9, 9, 9,  //
                                               9, 9, 9, 9, 9, 9,  //
                                               9, 9, 5, 5, 6, 6,  //
                                               9, 9, 5, 5, 6, 6}));
}

}  // namespace
