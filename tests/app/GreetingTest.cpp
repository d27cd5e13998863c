#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Unit1.h"

namespace {

struct TDayCase {
  plat::TLocalDateTime Start;
  bool Shown;
};

TEST(Greeting, ShowsOnChristmasEveOnly) {
  const std::vector<TDayCase> cases = {
      {{1997, 12, 24, 9, 0, 0, 0}, true},
      {{1997, 12, 25, 9, 0, 0, 0}, false},
      {{1997, 12, 26, 9, 0, 0, 0}, false},  // 364 days to the second target
      {{1998, 12, 24, 9, 0, 0, 0}, true},
      {{1998, 12, 26, 9, 0, 0, 0}, false},  // both targets past
      {{1999, 12, 31, 9, 0, 0, 0}, false},
      {{2026, 12, 15, 9, 0, 0, 0}, false},
      {{2026, 12, 24, 0, 0, 0, 0}, true},
      {{2050, 12, 24, 23, 59, 0, 0}, true},
  };
  for (const auto& c : cases) {
    TProgramRun run;
    run.Platform.SetNow(c.Start);
    // Under any regional settings: the greeting's dates are read as they are written.
    run.Platform.SetDateSettings({'.', "dd.MM.yyyy"});
    run.Run([&] {
      // Read before any time has passed: the greeting is already decided when the program starts.
      EXPECT_EQ(Form1->Image5->Visible(), c.Shown) << c.Start.Year << "-" << c.Start.Day;
      run.Platform.Advance(3000);
      EXPECT_EQ(Form1->Timer2->Enabled(), c.Shown);
      EXPECT_TRUE(run.Platform.MessageBoxes().empty());
      // The memory label has received its text, so the memory tick does its work whatever the
      // date.
      EXPECT_NE(Form1->Label1->Caption(), "Label1");
    });
  }
}

// The greeting picture's pixels in the window as presented.
std::vector<uint32_t> GreetingPixels(const plat::headless::THeadlessPlatform& p) {
  std::vector<uint32_t> pixels;
  for (int y = 82; y < 112; ++y)
    for (int x = 252; x < 274; ++x) pixels.push_back(p.Window()->Frame().At(x, y));
  return pixels;
}

std::vector<uint32_t> PicturePixels(TImage* image) {
  return image->Picture().Pixels().Pixels;
}

// The memory tick comes every 10 ms. If enabling the running timer restarted its second, no frame
// would ever change. The greeting starts on frame B, so the changes go to A at 1000 ms, to B at
// 2000 and to A at 3000.
TEST(Greeting, TwinklesOnceASecondFromFrameAAlthoughTheMemoryTickEnablesItsTimer) {
  TProgramRun run;
  run.Platform.SetNow({1997, 12, 24, 9, 0, 0, 0});
  run.Run([&] {
    const auto frameA = PicturePixels(Form1->Image3);
    const auto frameB = PicturePixels(Form1->Image4);
    // With equal frames the comparisons below would prove nothing, so the test stops here.
    ASSERT_NE(frameA, frameB);
    EXPECT_EQ(PicturePixels(Form1->Image5), frameB);
    EXPECT_EQ(GreetingPixels(run.Platform), frameB);
    run.Platform.Advance(999);
    EXPECT_EQ(GreetingPixels(run.Platform), frameB);
    run.Platform.Advance(1);
    EXPECT_EQ(PicturePixels(Form1->Image5), frameA);
    EXPECT_EQ(GreetingPixels(run.Platform), frameA);
    EXPECT_EQ(XmasFrame, 1);
    run.Platform.Advance(1000);
    EXPECT_EQ(GreetingPixels(run.Platform), frameB);
    run.Platform.Advance(500);
    EXPECT_EQ(GreetingPixels(run.Platform), frameB);
    run.Platform.Advance(500);
    EXPECT_EQ(GreetingPixels(run.Platform), frameA);
  });
}

TEST(Greeting, EachFrameChangeIsPresentedOnce) {
  TProgramRun run;
  run.Platform.SetNow({1997, 12, 24, 9, 0, 0, 0});
  run.Run([&] {
    // Past the first readings of both gauges, which change the bars.
    run.Platform.Advance(1000);
    for (int frame = 0; frame < 3; ++frame) {
      const uint64_t presents = run.Platform.Window()->Presents();
      const auto before = GreetingPixels(run.Platform);
      run.Platform.Advance(1000);
      EXPECT_NE(GreetingPixels(run.Platform), before);
      // The memory tick runs 100 times in this second and must not present anything while its
      // figures stay the same.
      EXPECT_EQ(run.Platform.Window()->Presents(), presents + 1) << "frame " << frame;
    }
  });
}

TEST(Greeting, AppearsOnTheFirstTickAfterMidnightAndStaysInto25December) {
  TProgramRun run;
  run.Platform.SetNow({1997, 12, 23, 23, 59, 59, 995});
  run.Run([&] {
    EXPECT_FALSE(Form1->Image5->Visible());
    run.Platform.Advance(10);  // the tick at 00:00:00.005
    EXPECT_TRUE(Form1->Image5->Visible());
    EXPECT_TRUE(Form1->Timer2->Enabled());
    // A greeting that is already up survives the change to the 25th, although a program started on
    // that day shows none.
    run.Platform.SetNow({1997, 12, 25, 0, 0, 0, 0});
    run.Platform.Advance(5000);
    EXPECT_TRUE(Form1->Image5->Visible());
    EXPECT_TRUE(Form1->Timer2->Enabled());
  });
}

// The tree's tooltip shows once the pointer has rested on it for the pause, and goes after a
// while; a hidden tree has none.
TEST(Greeting, ItsTooltipShowsWhenThePointerRestsOnTheShownTree) {
  const struct {
    plat::TLocalDateTime Now;
    const char* Hint;
  } cases[] = {{{2026, 12, 24, 9, 0, 0, 0}, "Merry Xmas!"}, {{2026, 12, 15, 9, 0, 0, 0}, ""}};
  for (const auto& c : cases) {
    TProgramRun run;
    run.Platform.SetNow(c.Now);
    run.Run([&] {
      run.Platform.MouseMove(260, 95);
      run.Platform.Advance(400);
      EXPECT_EQ(run.Platform.Window()->HintText(), "");
      run.Platform.Advance(100);
      EXPECT_EQ(run.Platform.Window()->HintText(), c.Hint) << c.Now.Day;
      run.Platform.Advance(2500);  // a tooltip goes after a while
      EXPECT_EQ(run.Platform.Window()->HintText(), "");
      run.Platform.MouseMove(262, 96);
      run.Platform.MouseMove(150, 60);  // before the pause is over, onto the body, which has no hint
      EXPECT_EQ(run.Platform.Window()->HintText(), "");
      run.Platform.Advance(1000);
      EXPECT_EQ(run.Platform.Window()->HintText(), "");
    });
  }
}

}  // namespace
