#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Unit1.h"

using toolkit::fsStayOnTop;
using toolkit::mbLeft;
using toolkit::mbRight;

namespace {

// A press and a release at the same place.
void Click(plat::headless::THeadlessPlatform& platform, plat::TMouseButton button, int x, int y) {
  platform.MouseDown(button, x, y);
  platform.MouseUp(button, x, y);
}

TEST(Shell, TheOutlineIsTheTitleStripOverTheFullWidthBody) {
  TProgramRun run;
  run.Run([&] {
    ASSERT_TRUE(run.Platform.Window()->Outline());
    EXPECT_EQ(*run.Platform.Window()->Outline(), (std::vector<plat::TRect>{{0, 0, 124, 19}, {0, 19, 274, 112}}));
    // The cut-away corner belongs to whatever lies beneath: no menu opens there.
    Click(run.Platform, mbRight, 200, 10);
    EXPECT_FALSE(run.Platform.MenuOpen());
  });
}

// The window keeps the pointer from a right press to its release, wherever that is; only a
// release over the outline opens the menu.
TEST(Shell, TheMenuOpensOnlyOnARightReleaseOverTheOutline) {
  struct TCase {
    plat::TPoint Press, Release;
    bool Opens;
  };
  // Every press here lies over the outline, so the release point alone decides the outcome. Pairs
  // such as 123,0 and 124,0 pin the boundary to one pixel.
  const std::vector<TCase> cases = {
      {{60, 10}, {60, 10}, true},     // title strip
      {{150, 60}, {273, 111}, true},  // body, its last pixel
      {{150, 60}, {123, 0}, true},    // the strip's last column
      {{150, 60}, {5, 5}, true},      // over the close hot spot
      {{60, 10}, {124, 0}, false},    // cut-away corner, its first column
      {{150, 60}, {273, 18}, false},  // cut-away corner, its last pixel
      {{60, 10}, {274, 60}, false},   // right of the window
      {{60, 10}, {-1, 60}, false},    // left of it
      {{150, 60}, {150, 112}, false}, // below it
      {{60, 10}, {60, -1}, false},    // above it
  };
  for (const TCase& c : cases) {
    TProgramRun run;
    run.Run([&] {
      run.Platform.MouseDown(mbRight, c.Press.X, c.Press.Y);
      run.Platform.MouseUp(mbRight, c.Release.X, c.Release.Y);
      EXPECT_EQ(run.Platform.MenuOpen(), c.Opens) << c.Release.X << "," << c.Release.Y;
      if (c.Opens) {
        EXPECT_EQ(run.Platform.Menus().back().ScreenX, 512 + c.Release.X);
      }
    });
  }
}

// A press, a move of 100, -50 and a release: only a left press on the strip outside the hot
// spots takes the window along.
TEST(Shell, ALeftPressOnTheStripOutsideTheHotSpotsAloneDragsTheWindow) {
  struct TCase {
    plat::TMouseButton Button;
    plat::TPoint At;
    bool Drags;
  };
  const std::vector<TCase> cases = {
      {mbLeft, {17, 5}, true},    {mbLeft, {60, 10}, true},  {mbLeft, {103, 2}, true},
      {mbLeft, {121, 5}, true},   {mbLeft, {123, 18}, true},  // right of the marks, the strip's last pixel
      {mbLeft, {5, 17}, true},    {mbLeft, {110, 18}, true},  // below the marks
      {mbLeft, {150, 60}, false},                             // the body
      {mbRight, {60, 10}, false},                             // the right button
      {mbLeft, {5, 5}, false},    {mbLeft, {110, 5}, false},  // the close and minimise marks
  };
  for (const TCase& c : cases) {
    TProgramRun run;
    run.Run([&] {
      run.Platform.MouseDown(c.Button, c.At.X, c.At.Y);
      run.Platform.MouseMove(c.At.X + 100, c.At.Y - 50);
      run.Platform.MouseUp(c.Button, c.At.X + 100, c.At.Y - 50);
      const plat::TPoint want = c.Drags ? plat::TPoint{612, 462} : plat::TPoint{512, 512};
      EXPECT_EQ(run.Platform.Window()->Bounds().Left, want.X) << c.At.X << "," << c.At.Y;
      EXPECT_EQ(Form1->Left(), want.X) << c.At.X << "," << c.At.Y;
      EXPECT_EQ(Form1->Top(), want.Y) << c.At.X << "," << c.At.Y;
      EXPECT_FALSE(run.Platform.Minimised()) << c.At.X << "," << c.At.Y;
      EXPECT_FALSE(run.Platform.Quitting()) << c.At.X << "," << c.At.Y;
      if (c.Button == mbRight) run.Platform.ChooseMenuItem(-1);
      run.Platform.RequestClose();
    });
  }
}

// The close mark is 0..16 square, the minimise mark 104..120: each acts on a left press and a
// release both inside it.
TEST(Shell, AHotSpotActsOnlyWhenPressedAndReleasedInsideIt) {
  enum TAct { acNothing, acClose, acMinimise };
  struct TCase {
    plat::TPoint Press, Release;
    TAct Act;
  };
  const std::vector<TCase> cases = {
      {{8, 8}, {16, 16}, acClose},      {{0, 0}, {0, 16}, acClose},        {{8, 8}, {17, 8}, acNothing},
      {{8, 8}, {8, 17}, acNothing},     {{110, 8}, {104, 0}, acMinimise},  {{110, 8}, {120, 16}, acMinimise},
      {{110, 8}, {121, 8}, acNothing},  {{110, 8}, {103, 8}, acNothing},   {{60, 8}, {8, 8}, acNothing},
  };
  for (const TCase& c : cases) {
    TProgramRun run;
    const int code = run.Run([&] {
      run.Platform.MouseDown(mbLeft, c.Press.X, c.Press.Y);
      run.Platform.MouseUp(mbLeft, c.Release.X, c.Release.Y);
      const std::string what = std::to_string(c.Release.X) + "," + std::to_string(c.Release.Y);
      EXPECT_EQ(run.Platform.Quitting(), c.Act == acClose) << what;
      EXPECT_EQ(run.Platform.Minimised(), c.Act == acMinimise) << what;
      if (!run.Platform.Quitting()) run.Platform.RequestClose();
    });
    EXPECT_EQ(code, 0);
    // The close saves the place first, as every close does.
    EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 512);
    EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), 512);
  }
}

TEST(Shell, WhileMinimisedTheWindowTakesNoInputAndARestoreBringsItBackInPlace) {
  TProgramRun run;
  run.Run([&] {
    Click(run.Platform, mbLeft, 110, 8);
    ASSERT_TRUE(run.Platform.Minimised());
    Click(run.Platform, mbLeft, 8, 8);
    EXPECT_FALSE(run.Platform.Quitting());
    run.Platform.RestoreApplication();
    EXPECT_FALSE(run.Platform.Minimised());
    EXPECT_EQ(run.Platform.Window()->Bounds(), (plat::TRect{512, 512, 786, 624}));
    EXPECT_TRUE(run.Platform.Window()->Outline());
    run.Platform.RequestClose();
  });
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 512);
}

TEST(Shell, TopMostLiftsTheWindowForGoodKeepsItsShapeAndIsNotSaved) {
  TProgramRun run;
  run.Run([&] {
    Click(run.Platform, mbRight, 150, 60);
    ASSERT_TRUE(run.Platform.MenuOpen());
    EXPECT_EQ(run.Platform.Menus().back().Items, std::vector<std::string>{"Top Most"});
    EXPECT_EQ(run.Platform.Menus().back().ScreenX, 512 + 150);
    run.Platform.ChooseMenuItem(0);
    EXPECT_TRUE(run.Platform.Window()->StayOnTop());
    EXPECT_EQ(Form1->FormStyle(), fsStayOnTop);
    // The same shape on top.
    ASSERT_TRUE(run.Platform.Window()->Outline());
    EXPECT_EQ(*run.Platform.Window()->Outline(), (std::vector<plat::TRect>{{0, 0, 124, 19}, {0, 19, 274, 112}}));
    Click(run.Platform, mbRight, 10, 10);
    run.Platform.ChooseMenuItem(0);
    EXPECT_TRUE(run.Platform.Window()->StayOnTop());
    // Dragging still works on top.
    run.Platform.MouseDown(mbLeft, 60, 10);
    run.Platform.MouseMove(70, 20);
    run.Platform.MouseUp(mbLeft, 70, 20);
    EXPECT_EQ(Form1->Left(), 522);
    run.Platform.RequestClose();
  });
  TProgramRun next;
  next.Platform.Store() = run.Platform.Store();
  next.Run([&] {
    EXPECT_FALSE(next.Platform.Window()->StayOnTop());
    EXPECT_EQ(Form1->Left(), 522);
  });
}

}  // namespace

namespace {

TEST(Shell, TheWindowCarriesTheProgramIconWithItsTransparentPixels) {
  TProgramRun run;
  run.Run([&] {
    const plat::TPixelBuffer& icon = run.Platform.Window()->Icon();
    ASSERT_EQ(icon.Width, 32);
    ASSERT_EQ(icon.Height, 32);
    int transparent = 0, opaque = 0;
    // The top byte is the alpha: zero counts as transparent, anything else, partly transparent
    // included, as opaque.
    for (uint32_t p : icon.Pixels) (p >> 24 == 0 ? transparent : opaque) += 1;
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
    // The sum is 1024 when the pixel array has exactly one entry per pixel.
    EXPECT_EQ(transparent + opaque, 32 * 32);
  });
}

}  // namespace
