/*
 * Drives the window with simulated mouse input and checks which part of it reacts: dragging,
 * closing, minimising, the right-button menu and staying on top, besides its outline and icon.
 * Points are in window pixels, and a run with an empty store puts the window's corner at 512,512
 * on the screen. The two hot spots lie inside the title strip and take precedence over dragging.
 * The saved place is read from the store after Run returns, once the program has ended.
 */
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Unit1.h"

using toolkit::fsStayOnTop;
using toolkit::mbLeft;
using toolkit::mbRight;

namespace {


TEST(Shell, TheOutlineIsTheTitleStripOverTheFullWidthBody) {
  TProgramRun run;
  run.Run([&] {
    ASSERT_TRUE(run.Platform.Window()->Outline());
    // Right and bottom edges are exclusive: the strip covers columns 0 to 123 and rows 0 to 18,
    // and the body starts at row 19.
    EXPECT_EQ(*run.Platform.Window()->Outline(), (std::vector<plat::TRect>{{0, 0, 124, 19}, {0, 19, 274, 112}}));
    // The cut-away corner belongs to whatever lies beneath: no menu opens there.
    run.Platform.MouseDown(mbRight, 200, 10);
    run.Platform.MouseUp(mbRight, 200, 10);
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

TEST(Shell, ALeftPressOnTheStripOutsideTheHotSpotsDragsTheWindow) {
  // The hot spots cover columns 0 to 16 and 104 to 120, both in rows 0 to 16. So 17 and 121 are
  // the first columns past them, 103 is the last before the second, and row 17 is just below the
  // first.
  const std::vector<plat::TPoint> dragPoints{{17, 5}, {60, 10}, {103, 2}, {121, 5}, {123, 18}, {5, 17}, {110, 18}};
  for (const plat::TPoint& at : dragPoints) {
    TProgramRun run;
    run.Run([&] {
      run.Platform.MouseDown(mbLeft, at.X, at.Y);
      run.Platform.MouseMove(at.X + 100, at.Y - 50);
      run.Platform.MouseUp(mbLeft, at.X + 100, at.Y - 50);
      EXPECT_EQ(run.Platform.Window()->Bounds().Left, 612) << at.X << "," << at.Y;
      EXPECT_EQ(Form1->Left(), 612);
      EXPECT_EQ(Form1->Top(), 462);
      EXPECT_FALSE(run.Platform.Quitting());
      EXPECT_FALSE(run.Platform.Minimised());
    });
  }
}

TEST(Shell, HotSpotsBodyAndRightButtonDoNotDrag) {
  struct TCase {
    plat::TMouseButton Button;
    plat::TPoint At;
  };
  // The right button is tried at 60,10, a point where the left button does drag, so only the
  // button differs.
  for (const TCase& c : {TCase{mbLeft, {150, 60}}, TCase{mbRight, {60, 10}}, TCase{mbLeft, {5, 5}},
                         TCase{mbLeft, {110, 5}}}) {
    TProgramRun run;
    run.Run([&] {
      run.Platform.MouseDown(c.Button, c.At.X, c.At.Y);
      run.Platform.MouseMove(c.At.X + 40, c.At.Y + 1);
      EXPECT_EQ(run.Platform.Window()->Bounds().Left, 512) << c.At.X << "," << c.At.Y;
      EXPECT_EQ(Form1->Left(), 512);
    });
  }
}

TEST(Shell, TheCloseHotSpotClosesOnlyWhenReleasedInsideIt) {
  TProgramRun run;
  const int code = run.Run([&] {
    run.Platform.MouseDown(mbLeft, 8, 8);
    // Column 17 is one past the spot, so this click comes to nothing, while 16,16 below is the
    // last pixel inside. The failed click must come first, because the second one ends the
    // program.
    run.Platform.MouseUp(mbLeft, 17, 8);
    EXPECT_FALSE(run.Platform.Quitting());
    run.Platform.MouseDown(mbLeft, 8, 8);
    run.Platform.MouseUp(mbLeft, 16, 16);
    EXPECT_TRUE(run.Platform.Quitting());
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 512);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), 512);
}

TEST(Shell, TheMinimiseHotSpotHidesTheApplicationAndARestoreBringsItBackInPlace) {
  TProgramRun run;
  run.Run([&] {
    run.Platform.MouseDown(mbLeft, 110, 8);
    run.Platform.MouseUp(mbLeft, 104, 0);
    EXPECT_TRUE(run.Platform.Minimised());
    // While minimised the window takes no input.
    run.Platform.MouseDown(mbLeft, 8, 8);
    // This click would close the program if it got through.
    run.Platform.MouseUp(mbLeft, 8, 8);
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
    run.Platform.MouseDown(mbRight, 150, 60);
    run.Platform.MouseUp(mbRight, 150, 60);
    ASSERT_TRUE(run.Platform.MenuOpen());
    EXPECT_EQ(run.Platform.Menus().back().Items, std::vector<std::string>{"Top Most"});
    EXPECT_EQ(run.Platform.Menus().back().ScreenX, 512 + 150);
    run.Platform.ChooseMenuItem(0);
    EXPECT_TRUE(run.Platform.Window()->StayOnTop());
    EXPECT_EQ(Form1->FormStyle(), fsStayOnTop);
    // The same shape on top.
    ASSERT_TRUE(run.Platform.Window()->Outline());
    EXPECT_EQ(*run.Platform.Window()->Outline(), (std::vector<plat::TRect>{{0, 0, 124, 19}, {0, 19, 274, 112}}));
    run.Platform.MouseDown(mbRight, 10, 10);
    run.Platform.MouseUp(mbRight, 10, 10);
    // Choosing the item a second time does not switch it off.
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
  // The store is handed over before Run because the saved place is read at startup. Finding 522
  // again shows that the store was used, so the missing top-most state means it was not saved.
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
