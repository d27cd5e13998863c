#include <gtest/gtest.h>

#include <cstdint>

#include "ProgramRun.h"
#include "Registry.h"
#include "Unit1.h"

using toolkit::mbLeft;
using toolkit::REG_DWORD_BIG_ENDIAN;
using toolkit::REG_SZ;

namespace {


std::vector<std::string> BoxTexts(const plat::headless::THeadlessPlatform& p) {
  std::vector<std::string> texts;
  for (const auto& box : p.MessageBoxes()) texts.push_back(box.Text);
  return texts;
}

TEST(Position, AFirstStartUsesTheDefaultPlaceSilentlyAndTheCloseSavesIt) {
  TProgramRun run;
  run.Run([&] {
    EXPECT_EQ(Form1->Left(), 512);
    run.Platform.MouseDown(mbLeft, 60, 10);
    // Drags the window by (-700, -600), from (512, 512) to (-188, -88): a place left of and above
    // the origin must be stored with its sign.
    run.Platform.MouseMove(60 - 700, 10 - 600);
    run.Platform.MouseUp(mbLeft, 60 - 700, 10 - 600);
    run.Platform.RequestClose();
  });
  EXPECT_TRUE(run.Platform.MessageBoxes().empty());
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), -188);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), -88);
}

struct TPlaceOnMonitorsCase {
  const char* Name;
  // The primary has to come first, because the loop works out the expected default place from
  // Monitors[0].
  std::vector<plat::TMonitor> Monitors;
  int Left, Top;
  // False means that the saved place is dropped and the default one is used, and also saved at the
  // close.
  bool Applied;
};

// The drag area is the strip between the two marks, 17..104 across and 0..19 down at the
// saved place; an 8 x 8 square of it on one monitor is enough.
TEST(Position, ASavedPlaceAppliesOnlyWhereASquareOfTheDragAreaIsOnOneMonitor) {
  const std::vector<plat::TMonitor> two = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 3200, 1024}, false}};
  const std::vector<plat::TMonitor> leftAndAbove = {
      {{0, 0, 1920, 1080}, true}, {{-1280, -300, 0, 724}, false}, {{0, -1024, 1280, 0}, false}};
  // Two monitors meeting only at a corner, 1000,1000.
  const std::vector<plat::TMonitor> corner = {{{0, 0, 1000, 1000}, true}, {{1000, 1000, 2000, 2000}, false}};
  const std::vector<TPlaceOnMonitorsCase> cases = {
      {"on the primary", two, 70, 80, true},
      {"on the second", two, 2500, 500, true},
      {"8 pixels on, left edge", two, -96, 100, true},
      {"7 pixels on, left edge", two, -97, 100, false},
      {"8 pixels on, top edge", two, 100, -11, true},
      {"7 pixels on, top edge", two, 100, -12, false},
      {"8 pixels on, right edge", two, 3175, 100, true},
      {"7 pixels on, right edge", two, 3176, 100, false},
      {"8 pixels on, bottom edge", two, 100, 1072, true},
      {"7 pixels on, bottom edge", two, 100, 1073, false},
      {"8 x 8 in a corner", two, -96, -11, true},
      {"a pixel of the strip on, as saved on a 1280 x 1024 screen", {{{0, 0, 1280, 1024}, true}}, 1279, 1023, false},
      {"only the close mark on", two, 3190, 100, false},
      {"only the minimise mark on", two, -110, 100, false},
      {"below the shorter monitor", two, 2000, 1024, false},
      {"below the shorter monitor, 8 pixels up", two, 2000, 1016, true},
      {"across both monitors", two, 1900, 1000, true},
      {"across two monitors, too little on either", corner, 978, 985, false},
      {"across two monitors, enough on the second", corner, 978, 989, true},
      {"on a monitor left of the primary", leftAndAbove, -1000, -200, true},
      {"on a monitor above the primary", leftAndAbove, 100, -500, true},
      {"between those two", leftAndAbove, -500, -600, false},
      {"far off, at the largest place", two, INT32_MAX, INT32_MAX, false},
      {"far off, at the smallest place", two, INT32_MIN, INT32_MIN, false},
      {"a monitor since removed", {{{0, 0, 1024, 768}, true}}, 5000, 4000, false},
  };
  for (const auto& c : cases) {
    TProgramRun run;
    run.Platform.SetMonitors(c.Monitors);
    run.Platform.Store().SetDword(Key, "l", c.Left);
    run.Platform.Store().SetDword(Key, "t", c.Top);
    plat::TRect defaultPlace;
    run.Run([&] {
      const plat::TRect& primary = c.Monitors[0].Bounds;
      defaultPlace = {primary.Width() / 2, primary.Height() * 2 / 3, primary.Width() / 2 + 274,
                      primary.Height() * 2 / 3 + 112};
      const plat::TRect want = c.Applied ? plat::TRect{c.Left, c.Top, c.Left + 274, c.Top + 112} : defaultPlace;
      EXPECT_EQ(run.Platform.Window()->Bounds(), want) << c.Name;
      EXPECT_EQ(Form1->Left(), want.Left) << c.Name;
      EXPECT_TRUE(run.Platform.MessageBoxes().empty()) << c.Name;
      run.Platform.RequestClose();
    });
    // The close saves where the window was: a lost place does not come back.
    EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), c.Applied ? c.Left : defaultPlace.Left) << c.Name;
    EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), c.Applied ? c.Top : defaultPlace.Top) << c.Name;
  }
}

// Since "t" is missing, the place to judge is (1100, 512), and it is dropped as a whole. In the
// next test an "l" of 70 survives the same failure, because it can stand beside the default top.
TEST(Position, AnLThatCannotStandBesideTheDefaultTopIsNotAppliedEither) {
  TProgramRun run;
  run.Platform.Store().SetDword(Key, "l", 1100);
  run.Run([&] {
    EXPECT_EQ(BoxTexts(run.Platform), std::vector<std::string>{"'t' の取得に失敗しました."});
    EXPECT_EQ(run.Platform.Window()->Bounds(), (plat::TRect{512, 512, 786, 624}));
  });
}

struct TBadValue {
  const char* Name;
  // 0 marks a missing value: the loop then erases Name and ignores Data.
  uint32_t Type;
  std::vector<uint8_t> Data;
  const char* Message;
};

TEST(Position, ABadValueIsReportedAndTheBarsAreStillLaidOut) {
  // The first string is four bytes long, the size of a DWORD, so it can be read and only its type
  // is refused. The fifth byte of the second makes the read itself fail, which gives the other
  // message.
  const std::vector<TBadValue> cases = {
      {"t", 0, {}, "'t' の取得に失敗しました."},  // "t" missing
      {"l", REG_SZ, {'a', 'b', 'c', 0}, "'l' のﾃﾞｰﾀ型が不正です."},
      {"l", REG_SZ, {'a', 'b', 'c', 'd', 0}, "'l' の取得に失敗しました."},
      {"l", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 9}, "'l' のﾃﾞｰﾀ型が不正です."},
  };
  for (const auto& c : cases) {
    TProgramRun run;
    run.Platform.SetMemory(400000000, 100000000);
    auto& store = run.Platform.Store();
    // Both values start out good, so that the one replaced below is the only cause of the message.
    store.SetDword(Key, "l", 70);
    store.SetDword(Key, "t", 80);
    if (c.Type == 0)
      store.Keys[Key].erase(c.Name);
    else
      store.Keys[Key][c.Name] = {c.Type, c.Data};
    run.Run([&] {
      EXPECT_EQ(BoxTexts(run.Platform), std::vector<std::string>{c.Message});
      EXPECT_EQ(run.Platform.MessageBoxes()[0].Caption, "PULSEGRID");
      // An "l" read before the failure stays applied.
      EXPECT_EQ(Form1->Left(), std::string(c.Name) == "t" ? 70 : 512);
      // The top is the default in every case, even where "t" holds a good 80: reading stops at the
      // first failure, and "l" comes first.
      EXPECT_EQ(Form1->Top(), 512);
      // The last of 20 segments, 7 pixels apart from 108 on: 108 + 19 * 7 = 241. It shows that the
      // layout of the bars went on after the error.
      EXPECT_EQ(Form1->MemBar()[19]->Left(), 241);
      EXPECT_EQ(Form1->MemBar()[19]->Brush().Color(), 0x0200FF00u);
      run.Platform.Advance(10);
      EXPECT_EQ(Form1->Label1->Caption(), "400 MBytes");
      run.Platform.RequestClose();
    });
    // The next close heals the value.
    EXPECT_EQ(store.Dword(Key, "l"), std::string(c.Name) == "t" ? 70 : 512);
    EXPECT_EQ(store.Dword(Key, "t"), 512);
  }
}

// Silent at start, where the default place is the answer; at the close the place is lost,
// and that is said as a failed write is, whichever step failed.
TEST(Position, AKeyThatCannotBeOpenedIsSilentAtStartAndReportedAtClose) {
  struct TCase {
    const char* What;
    bool FailOpen, FailCreate, KeyThere;
  };
  for (const TCase& c : {TCase{"no key opens", true, false, true}, TCase{"no key can be made", false, true, false}}) {
    SCOPED_TRACE(c.What);
    TProgramRun run;
    if (c.KeyThere) {
      run.Platform.Store().SetDword(Key, "l", 1);
      run.Platform.Store().SetDword(Key, "t", 2);
    }
    run.Platform.Store().FailOpen = c.FailOpen;
    run.Platform.Store().FailCreate = c.FailCreate;
    const int code = run.Run([&] {
      EXPECT_EQ(Form1->Left(), 512);
      EXPECT_TRUE(run.Platform.MessageBoxes().empty());
      run.Platform.RequestClose();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(run.Platform.Quitting());
    EXPECT_EQ(BoxTexts(run.Platform), std::vector<std::string>{"'l' の設定に失敗しました."});
    run.Platform.Store().FailOpen = false;
    EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), c.KeyThere ? std::optional(1) : std::nullopt);
  }
}

TEST(Position, AWriteFailureIsReportedAndTheProgramStillEnds) {
  TProgramRun run;
  run.Platform.Store().SetDword(Key, "l", 1);
  run.Platform.Store().SetDword(Key, "t", 2);
  run.Platform.Store().FailWriteOf = "t";
  const int code = run.Run([&] { run.Platform.RequestClose(); });
  EXPECT_EQ(code, 0);
  // The box only reports the failed save; the close still goes through.
  EXPECT_TRUE(run.Platform.Quitting());
  EXPECT_EQ(BoxTexts(run.Platform), std::vector<std::string>{"'t' の設定に失敗しました."});
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 1);  // written before the failure: kept
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), 2);
}

// The end of the session, a stop signal or a window destroyed from outside: the place is saved
// as at a close, and the program ends whatever the save does.
TEST(Position, TheEndOfTheSessionSavesThePlaceAsACloseDoes) {
  TProgramRun run;
  const int code = run.Run([&] {
    run.Platform.MouseDown(mbLeft, 60, 10);
    // Takes the window to (545, 468), so that the saved place cannot be mistaken for the default.
    run.Platform.MouseMove(60 + 33, 10 - 44);
    run.Platform.MouseUp(mbLeft, 60 + 33, 10 - 44);
    run.Platform.EndSession();
    // Checked inside the callback: the program is already quitting when EndSession returns.
    EXPECT_TRUE(run.Platform.Quitting());
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(run.Platform.MessageBoxes().empty());
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 512 + 33);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), 512 - 44);
}

// The session ends while the display does not answer: the place last heard of is saved and the
// program ends, having asked the display nothing it would have to wait for.
TEST(Position, TheEndOfTheSessionSavesThePlaceWithoutAskingADisplayThatDoesNotAnswer) {
  TProgramRun run;
  const int code = run.Run([&] {
    run.Platform.MouseDown(mbLeft, 60, 10);
    run.Platform.MouseMove(60 - 70, 10 + 30);
    run.Platform.MouseUp(mbLeft, 60 - 70, 10 + 30);
    run.Platform.AnswersWithheld = true;
    run.Platform.EndSession();
    EXPECT_TRUE(run.Platform.Quitting());
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run.Platform.AskedWhileWithheld, 0);
  EXPECT_TRUE(run.Platform.MessageBoxes().empty());
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 512 - 70);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), 512 + 30);
}

TEST(Position, AFailedSaveAtTheEndOfTheSessionIsReportedOnceAndTheProgramStillEnds) {
  for (const bool secondRequestDuringTheBox : {false, true}) {
    SCOPED_TRACE(secondRequestDuringTheBox);
    TProgramRun run;
    run.Platform.Store().FailWriteOf = "t";
    // The second request arrives while the first one's error box is still open. If it saved again,
    // "t" would fail again and add a second box.
    if (secondRequestDuringTheBox) run.Platform.WhileBoxOpen = [&] { run.Platform.EndSession(); };
    const int code = run.Run([&] { run.Platform.EndSession(); });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(run.Platform.Quitting());
    EXPECT_EQ(BoxTexts(run.Platform), std::vector<std::string>{"'t' の設定に失敗しました."});
    EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 512);
  }
}

// The session ends while the program is already ending: the window's hint is taken down as the
// form is destroyed, and the system asks for the end once more then. The form being destroyed
// takes no request: nothing is closed or saved again, and the program ends as it was ending.
TEST(Position, AnEndRequestWhileTheFormIsDestroyedDoesNothing) {
  TProgramRun run;
  // The greeting's day, so that there is a tooltip on show for the closing form to take down.
  run.Platform.SetNow({2026, 12, 24, 9, 0, 0, 0});
  bool askedAgain = false;
  const int code = run.Run([&] {
    run.Platform.MouseMove(260, 95);
    run.Platform.Advance(600);
    ASSERT_EQ(run.Platform.Window()->HintText(), "Merry Xmas!");
    run.Platform.WhenHintHides = [&] {
      // Saved by the close already; a second save would write the place over this.
      run.Platform.Store().SetDword(Key, "l", 1);
      askedAgain = true;
      run.Platform.EndSession();
    };
    run.Platform.RequestClose();
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(askedAgain);
  EXPECT_EQ(run.Platform.Store().Dword(Key, "l"), 1);
  // Comes from the close's own save, which was complete before the hint was hidden.
  EXPECT_EQ(run.Platform.Store().Dword(Key, "t"), 512);
  EXPECT_TRUE(run.Platform.MessageBoxes().empty());
}

}  // namespace
