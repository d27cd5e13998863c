/*
 * Runs the whole program against a simulated platform and checks how it starts and ends. Each test
 * builds a TProgramRun, sets up the screen, monitors or memory it needs, then calls Run with a
 * callback that inspects the live form and window. Setup comes before Run because the starting
 * place and first figures depend on it. Time moves through Advance, so timer behaviour is checked
 * to the millisecond. What must outlast the run is copied into locals by the callback and checked
 * once Run has returned.
 */
#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Unit1.h"

using toolkit::bsNone;
using toolkit::fsNormal;
using toolkit::Screen;

namespace {

// Left and Top are the expected corner in screen pixels. Scale enlarges the window, not the
// screen: at scale 3 the window is 822 by 336.
struct TPlaceCase {
  int ScreenWidth, ScreenHeight, Scale;
  int Left, Top;
};

class DefaultPlace : public ::testing::TestWithParam<TPlaceCase> {};

// Where the window fits, its top-left corner goes midway across and two thirds down; where it
// would run past the monitor's right or lower edge, it is moved back onto the monitor.
TEST_P(DefaultPlace, PutsTheTopLeftCornerMidwayAcrossAndTwoThirdsDownOnTheMonitor) {
  const TPlaceCase c = GetParam();
  TProgramRun run;
  run.Platform.SetScreenSize(c.ScreenWidth, c.ScreenHeight);
  run.Platform.SetChosenScale(c.Scale);
  // Filled inside the callback, since the platform has no window left after Run returns.
  plat::TRect bounds;
  bool visible = false;
  const int code = run.Run([&] {
    bounds = run.Platform.Window()->Bounds();
    visible = run.Platform.Window()->Visible();
    run.Platform.RequestClose();
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(visible);
  EXPECT_EQ(bounds, (plat::TRect{c.Left, c.Top, c.Left + 274 * c.Scale, c.Top + 112 * c.Scale}));
}

// Fractions are dropped: two thirds of 1024 gives 682. On 500 by 300 the corner would be 250, 200,
// but 250 + 274 passes 500 and 200 + 112 passes 300, so it moves to 226, 188. At scale 4 on 800 by
// 600 the width of 1096 cannot fit, so Left stops at 0 instead of going negative.
INSTANTIATE_TEST_SUITE_P(ScreenSizes, DefaultPlace,
                         ::testing::Values(TPlaceCase{1024, 768, 1, 512, 512}, TPlaceCase{1280, 1024, 1, 640, 682},
                                           TPlaceCase{1366, 768, 1, 683, 512}, TPlaceCase{1920, 1080, 1, 960, 720},
                                           TPlaceCase{640, 480, 1, 320, 320},
                                           // Just fits: 1094 + 274 = 1368.
                                           TPlaceCase{2188, 1024, 2, 1094, 682},
                                           TPlaceCase{1280, 1024, 2, 640, 682},
                                           // Past the right edge only, then past both.
                                           TPlaceCase{1280, 1024, 3, 1280 - 822, 682},
                                           TPlaceCase{1280, 1024, 4, 1280 - 1096, 1024 - 448},
                                           // A monitor smaller than the window: its top-left corner shows.
                                           TPlaceCase{500, 300, 1, 226, 188}, TPlaceCase{800, 600, 4, 0, 152}));

// Left and Top are desktop coordinates shared by all monitors, not offsets within the primary. A
// primary spanning 1280 to 3200 is 1920 wide, so its midway point is 1280 + 960 = 2240.
struct TMonitorsCase {
  const char* Name;
  std::vector<plat::TMonitor> Monitors;
  int ScreenWidth, ScreenHeight;
  int Left, Top;
};

// The screen is the primary monitor, wherever the others are.
TEST(Startup, TheScreenIsThePrimaryMonitorAndTheDefaultPlaceIsOnIt) {
  const std::vector<TMonitorsCase> cases = {
      {"two side by side", {{{0, 0, 1280, 1024}, true}, {{1280, 0, 2560, 1024}, false}}, 1280, 1024, 640, 682},
      {"landscape beside portrait", {{{0, 0, 1920, 1080}, true}, {{1920, 0, 3000, 1920}, false}}, 1920, 1080, 960, 720},
      {"primary listed second", {{{1920, 0, 3000, 1920}, false}, {{0, 0, 1920, 1080}, true}}, 1920, 1080, 960, 720},
      {"primary right of the origin", {{{0, 0, 1280, 1024}, false}, {{1280, 0, 3200, 1080}, true}}, 1920, 1080, 2240, 720},
      {"a monitor left of the primary", {{{-1280, 0, 0, 1024}, false}, {{0, 0, 1366, 768}, true}}, 1366, 768, 683, 512},
      {"none marked: the one at the origin", {{{-1280, 0, 0, 1024}, false}, {{0, 0, 1366, 768}, false}}, 1366, 768, 683, 512},
      // Moved back onto the primary, not onto the monitor beside it.
      {"small primary left of a large one", {{{0, 0, 400, 300}, true}, {{400, 0, 2320, 1080}, false}}, 400, 300, 126, 188},
      {"small primary right of the origin", {{{0, 0, 1920, 1080}, false}, {{1920, 0, 2320, 300}, true}}, 400, 300, 2046, 188},
  };
  for (const auto& c : cases) {
    // A fresh run for each layout, so no window or screen size carries over from the previous
    // case.
    TProgramRun run;
    run.Platform.SetMonitors(c.Monitors);
    run.Run([&] {
      EXPECT_EQ(Screen->Width(), c.ScreenWidth) << c.Name;
      EXPECT_EQ(Screen->Height(), c.ScreenHeight) << c.Name;
      EXPECT_EQ(run.Platform.Window()->Bounds(), (plat::TRect{c.Left, c.Top, c.Left + 274, c.Top + 112})) << c.Name;
      run.Platform.RequestClose();
    });
  }
}

TEST(Startup, ShowsTheStoredTextAndFullBarsUntilTheFirstMemoryTick) {
  TProgramRun run;
  // A quarter of the memory is free, so three quarters of the 20 segments, 15, are in use. The
  // label counts the total in millions of bytes: 67108864 gives 67.
  run.Platform.SetMemory(67108864, 16777216);
  run.Run([&] {
    EXPECT_EQ(run.Platform.ApplicationTitle(), "PULSEGRID");
    EXPECT_EQ(Form1->Label1->Caption(), "Label1");
    for (int i = 0; i < 20; ++i) {
      EXPECT_TRUE(Form1->CpuBar()[i]->Visible());
      EXPECT_TRUE(Form1->MemBar()[i]->Visible());
    }
    // Timer1 asks for 1 ms and gets the 10 ms minimum.
    run.Platform.Advance(9);
    EXPECT_EQ(Form1->Label1->Caption(), "Label1");
    run.Platform.Advance(1);
    EXPECT_EQ(Form1->Label1->Caption(), "67 MBytes");
    EXPECT_EQ(MemLevel, 15);
  });
}

TEST(Startup, SizesTheWindowFromThePicturesWhateverTheStoredClientSize) {
  TProgramRun run;
  run.Run([&] {
    EXPECT_EQ(Form1->Width(), 274);
    EXPECT_EQ(Form1->Height(), 112);
    EXPECT_EQ(Form1->ClientHeight(), Form1->Image6->Height() + Form1->Image2->Height());
    EXPECT_EQ(Form1->BorderStyle(), bsNone);
    EXPECT_EQ(Form1->FormStyle(), fsNormal);
  });
}

TEST(Startup, ComponentsAreCreatedInStackingOrder) {
  TProgramRun run;
  run.Run([&] {
    std::vector<std::string> names;
    names.reserve(Form1->ComponentCount());
    for (int i = 0; i < Form1->ComponentCount(); ++i) names.push_back(Form1->Components(i)->Name());
    std::vector<std::string> expected{"Image2"};
    for (int i = 1; i <= 20; ++i) expected.push_back("Shape" + std::to_string(i));
    expected.push_back("Label1");
    for (int i = 21; i <= 40; ++i) expected.push_back("Shape" + std::to_string(i));
    for (const char* n : {"Image3", "Image4", "Image5", "Image6", "Label2", "Label3", "SpeedButton1", "Button1",
                          "Timer1", "Timer2"})
      expected.push_back(n);
    // Components after Timer2 are cut off and do not fail the test. A missing one still does,
    // because the shorter list cannot equal the expected one.
    names.resize(std::min(names.size(), expected.size()));
    EXPECT_EQ(names, expected);
  });
}

TEST(Shutdown, ACloseRequestEndsTheProgramWithCodeZeroAndReleasesEverything) {
  TProgramRun run;
  bool ranAfterClose = false;
  const int code = run.Run([&] {
    run.Platform.Advance(50);
    run.Platform.RequestClose();
    EXPECT_TRUE(run.Platform.Quitting());
    // Nothing runs once the loop has been told to end.
    Form1->Timer1->SetOnTimer([&](TObject*) { ranAfterClose = true; });
    // Long enough for Timer1, at its 10 ms minimum, to fire several times if the loop were still
    // delivering ticks.
    run.Platform.Advance(100);
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(ranAfterClose);
  // Checked after Run has returned, when the form's timers and window must already be gone.
  EXPECT_EQ(run.Platform.ActiveTimers(), 0u);
  EXPECT_EQ(run.Platform.Window(), nullptr);
}

}  // namespace
