// The gauge at a whole scale: the window is N times the form, its picture the 1× one with each
// pixel repeated, and input in the window's pixels lands where the 1× layout says.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Enlarge.h"
#include "ProgramRun.h"
#include "Unit1.h"

using toolkit::mbLeft;
using toolkit::mbRight;
using toolkit::TForm;

namespace {

// A screen on which the window fits at its default place at every scale used here.
constexpr int ScreenWidth = 1920, ScreenHeight = 1080;
constexpr plat::TPoint Home = {960, 720};


// What the window shows after the same start on the same machine, at a scale; the greeting's
// tree and both bars included.
struct TShown {
  plat::TPixelBuffer Frame;
  plat::TRect Bounds;
  std::vector<plat::TRect> Outline;
};

TShown ShownAt(int scale) {
  TProgramRun run;
  run.Platform.SetScreenSize(ScreenWidth, ScreenHeight);
  run.Platform.SetDisplayScale(scale);
  run.Platform.SetNow({2026, 12, 24, 9, 0, 0, 0});
  run.Platform.SetMemory(8ull << 30, 3ull << 30);
  run.Platform.SetProcessorBusy(45);
  TShown shown;
  run.Run([&] {
    run.Platform.Advance(3000);
    shown.Frame = run.Platform.Window()->Frame();
    shown.Bounds = run.Platform.Window()->Bounds();
    shown.Outline = run.Platform.Window()->Outline().value_or(std::vector<plat::TRect>{});
    run.Platform.RequestClose();
  });
  return shown;
}

TEST(Scale, TheWindowShowsTheOneTimesPictureWithEachPixelRepeated) {
  const TShown one = ShownAt(1);
  ASSERT_EQ(one.Bounds, (plat::TRect{Home.X, Home.Y, Home.X + 274, Home.Y + 112}));
  for (int scale : {2, 3}) {
    const TShown big = ShownAt(scale);
    // The place is the default one in screen pixels; the size is the scale's.
    EXPECT_EQ(big.Bounds, (plat::TRect{Home.X, Home.Y, Home.X + 274 * scale, Home.Y + 112 * scale})) << scale;
    const plat::TPixelBuffer expected = plat::Enlarged(one.Frame, scale);
    ASSERT_EQ(big.Frame.Width, expected.Width) << scale;
    ASSERT_EQ(big.Frame.Height, expected.Height) << scale;
    EXPECT_TRUE(big.Frame.Pixels == expected.Pixels) << "the picture at " << scale << "x is not the 1x one enlarged";
    // The outline is the L shape, enlarged: the title strip over the full-width body.
    EXPECT_EQ(big.Outline, (std::vector<plat::TRect>{{0, 0, 124 * scale, 19 * scale},
                                                     {0, 19 * scale, 274 * scale, 112 * scale}}))
        << scale;
  }
}

// Window pixels at the corners of each area; the form sees them divided by the scale.
enum TArea { arClose, arMinimise, arDrag, arBody, arCutAway };

struct THitCase {
  int Scale;
  plat::TPoint At;
  TArea Area;
};

TEST(Scale, InputInTheWindowsPixelsLandsWhereTheOneTimesLayoutSays) {
  const std::vector<THitCase> cases = {
      {2, {0, 0}, arClose},       {2, {33, 33}, arClose},      // the close mark: 0..16 at 1x
      {2, {208, 0}, arMinimise},  {2, {241, 33}, arMinimise},  // the minimise mark: 104..120
      {2, {34, 0}, arDrag},       {2, {207, 33}, arDrag},      // the strip between the marks
      {2, {242, 0}, arDrag},      {2, {247, 37}, arDrag},      // right of the marks, the strip's last pixel
      {2, {0, 34}, arDrag},                                    // below the close mark
      {2, {0, 38}, arBody},       {2, {547, 223}, arBody},     // the body's first and last pixels
      {2, {547, 38}, arBody},
      {2, {248, 0}, arCutAway},   {2, {547, 37}, arCutAway},   // the corner beside the strip
      {3, {50, 50}, arClose},     {3, {51, 20}, arDrag},       {3, {371, 56}, arDrag},
      {3, {372, 56}, arCutAway},  {3, {371, 57}, arBody},      {3, {314, 20}, arMinimise},
  };
  for (const THitCase& c : cases) {
    const std::string where = std::to_string(c.At.X) + "," + std::to_string(c.At.Y) + " at " + std::to_string(c.Scale);
    // Each gesture on a gauge of its own.
    const auto onAGauge = [&](const std::function<void(plat::headless::THeadlessPlatform&)>& gesture) {
      TProgramRun run;
      run.Platform.SetScreenSize(ScreenWidth, ScreenHeight);
      run.Platform.SetDisplayScale(c.Scale);
      run.Run([&] {
        gesture(run.Platform);
        if (!run.Platform.Quitting()) run.Platform.RequestClose();
      });
    };
    // A left click on the spot.
    onAGauge([&](plat::headless::THeadlessPlatform& p) {
      p.MouseDown(mbLeft, c.At.X, c.At.Y);
      p.MouseUp(mbLeft, c.At.X, c.At.Y);
      EXPECT_EQ(p.Quitting(), c.Area == arClose) << where;
      EXPECT_EQ(p.Minimised(), c.Area == arMinimise) << where;
    });
    // A left press there, dragged.
    onAGauge([&](plat::headless::THeadlessPlatform& p) {
      p.MouseDown(mbLeft, c.At.X, c.At.Y);
      p.MouseMove(c.At.X + 100, c.At.Y + 50);
      p.MouseUp(mbLeft, c.At.X + 100, c.At.Y + 50);
      const int left = c.Area == arDrag ? Home.X + 100 : Home.X;
      EXPECT_EQ(p.Window()->Bounds().Left, left) << where;
      EXPECT_EQ(Form1->Left(), left) << where;
    });
    // A right click: the menu opens over the outline only, where the pointer is on screen.
    onAGauge([&](plat::headless::THeadlessPlatform& p) {
      p.MouseDown(mbRight, c.At.X, c.At.Y);
      p.MouseUp(mbRight, c.At.X, c.At.Y);
      EXPECT_EQ(p.MenuOpen(), c.Area != arCutAway) << where;
      if (p.MenuOpen()) {
        EXPECT_EQ(p.Menus().back().ScreenX, Home.X + c.At.X / c.Scale * c.Scale) << where;
        EXPECT_EQ(p.Menus().back().ScreenY, Home.Y + c.At.Y / c.Scale * c.Scale) << where;
        p.ChooseMenuItem(-1);
      }
    });
  }
}

TEST(Scale, TheSavedPlaceAfterADragIsTheWindowsScreenPosition) {
  TProgramRun run;
  run.Platform.SetScreenSize(ScreenWidth, ScreenHeight);
  run.Platform.SetDisplayScale(2);
  run.Run([&] {
    run.Platform.MouseDown(mbLeft, 100, 20);
    run.Platform.MouseMove(100 - 300, 20 + 101);
    run.Platform.MouseUp(mbLeft, 100 - 300, 20 + 101);
    EXPECT_EQ(run.Platform.Window()->Bounds(), (plat::TRect{Home.X - 300, Home.Y + 101, Home.X - 300 + 548, Home.Y + 101 + 224}));
    run.Platform.RequestClose();
  });
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), Home.X - 300);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), Home.Y + 101);
}

// The saved place is used when a square of the drag area, as large as the scale makes it,
// lies on a monitor: at 2x the area is 34..208 across, 0..38 down, and the square 16 x 16.
TEST(Scale, TheMonitorCheckUsesTheScaledDragArea) {
  struct TCase {
    int Scale, Left, Top;
    bool Applied;
  };
  for (const TCase& c : {TCase{1, -96, 100, true}, TCase{1, -97, 100, false}, TCase{2, -192, 100, true},
                         TCase{2, -193, 100, false}, TCase{2, 100, -22, true}, TCase{2, 100, -23, false},
                         TCase{2, 974, 100, true}, TCase{2, 975, 100, false}, TCase{3, -288, 100, true},
                         TCase{3, -289, 100, false}, TCase{3, 949, 744, true}, TCase{3, 950, 100, false},
                         TCase{3, 100, 745, false}}) {
    TProgramRun run;
    run.Platform.SetDisplayScale(c.Scale);
    run.Platform.Store().SetDword(Key, "l", c.Left);
    run.Platform.Store().SetDword(Key, "t", c.Top);
    run.Run([&] {
      // The default place on the 1024 x 768 screen, moved onto it where the window is larger.
      const plat::TPoint home = {std::min(512, 1024 - 274 * c.Scale), std::min(512, 768 - 112 * c.Scale)};
      const plat::TRect b = run.Platform.Window()->Bounds();
      EXPECT_EQ(b.Left, c.Applied ? c.Left : home.X) << c.Scale << ": " << c.Left << "," << c.Top;
      EXPECT_EQ(b.Top, c.Applied ? c.Top : home.Y) << c.Scale << ": " << c.Left << "," << c.Top;
      run.Platform.RequestClose();
    });
  }
}

TEST(Scale, TheTooltipSitsBelowThePointerOnTheScreen) {
  TProgramRun run;
  run.Platform.SetScreenSize(ScreenWidth, ScreenHeight);
  run.Platform.SetDisplayScale(2);
  run.Platform.SetNow({2026, 12, 24, 9, 0, 0, 0});
  run.Run([&] {
    run.Platform.MouseMove(521, 191);  // the tree, at 260,95 in the gauge's own pixels
    run.Platform.Advance(TForm::HintPause);
    EXPECT_EQ(run.Platform.Window()->HintText(), "Merry Xmas!");
    EXPECT_EQ(run.Platform.Window()->HintPlace(), (plat::TPoint{Home.X + 520, Home.Y + 2 * (95 + 20)}));
    run.Platform.RequestClose();
  });
}

// The window taken to a monitor of another scale: it takes the suggested place, the new size,
// its outline and a full picture at the new scale; a scale the user chose does not change.
TEST(Scale, AChangeOfScaleResizesTheWindowAtTheSuggestedPlace) {
  const TShown one = ShownAt(1);
  TProgramRun run;
  run.Platform.SetNow({2026, 12, 24, 9, 0, 0, 0});
  run.Platform.SetMemory(8ull << 30, 3ull << 30);
  run.Platform.SetProcessorBusy(45);
  run.Run([&] {
    run.Platform.Advance(3000);
    const uint64_t presents = run.Platform.Window()->Presents();
    run.Platform.ChangeScale(2, 1500, 40);
    EXPECT_EQ(run.Platform.Window()->Bounds(), (plat::TRect{1500, 40, 1500 + 548, 40 + 224}));
    EXPECT_EQ(Form1->Left(), 1500);
    EXPECT_EQ(Form1->Top(), 40);
    EXPECT_EQ(Form1->Scale(), 2);
    EXPECT_EQ(*run.Platform.Window()->Outline(), (std::vector<plat::TRect>{{0, 0, 248, 38}, {0, 38, 548, 224}}));
    EXPECT_GT(run.Platform.Window()->Presents(), presents);
    EXPECT_TRUE(run.Platform.Window()->Frame().Pixels == plat::Enlarged(one.Frame, 2).Pixels);
    // Input follows the new scale at once: the close mark's last pixel.
    run.Platform.MouseDown(mbLeft, 33, 33);
    run.Platform.MouseUp(mbLeft, 33, 33);
    EXPECT_TRUE(run.Platform.Quitting());
  });
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 1500);

  TProgramRun chosen;
  chosen.Platform.SetChosenScale(3);
  chosen.Run([&] {
    EXPECT_EQ(chosen.Platform.Window()->Bounds(), (plat::TRect{202, 432, 202 + 822, 432 + 336}));
    chosen.Platform.ChangeScale(1, 0, 0);
    EXPECT_EQ(chosen.Platform.Window()->Bounds(), (plat::TRect{202, 432, 202 + 822, 432 + 336}));
    EXPECT_EQ(Form1->Scale(), 3);
    chosen.Platform.RequestClose();
  });
}

}  // namespace
