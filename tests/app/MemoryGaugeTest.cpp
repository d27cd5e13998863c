#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ProgramRun.h"
#include "Unit1.h"

namespace {

// Memory segments lit in the picture the window last presented, from the left.
int LitOnScreen(const plat::TPixelBuffer& frame) {
  int lit = 0;
  for (int i = 0; i < 20; ++i) {
    const uint32_t pixel = frame.At(108 + 7 * i + 3, 72 + 7);
    // Pure green only where a segment shows; the body's dark grey behind a hidden one.
    if ((pixel & 0xff00ffu) == 0 && (pixel & 0xff00u) != 0) ++lit;
  }
  return lit;
}

struct TLevelCase {
  uint64_t Total, Avail;
  int32_t Level;
};

TEST(MemoryGauge, TheLevelIsTheShareInUseInTwentiethsWithHalvesToEven) {
  const uint64_t t = 40ull << 28;  // 10 GiB: counts beyond 32 bits, and a multiple of 40
  const std::vector<TLevelCase> cases = {
      {67108864, 16777216, 15},  // a quarter free
      {t, t / 8 * 7, 2},         // 1/8 in use: 2.5 goes to 2
      {t, t / 8 * 5, 8},         // 3/8: 7.5 goes to 8
      {t, t / 8 * 3, 12},        // 5/8: 12.5 goes to 12
      {t, t / 8, 18},            // 7/8: 17.5 goes to 18
      {t, t / 40 * 39, 0},       // 2.5 % in use
      {t, t, 0},
      {t, t / 40, 20},           // 97.5 %
      {t, 0, 20},
      {4000000000ull, 1000000000ull, 15},
  };
  for (const auto& c : cases) {
    TProgramRun run;
    run.Platform.SetMemory(c.Total, c.Avail);
    run.Run([&] {
      run.Platform.Advance(10);
      EXPECT_EQ(MemLevel, c.Level) << c.Total << " " << c.Avail;
      int lit = 0;
      for (TShape* s : Form1->MemBar()) lit += s->Visible();
      EXPECT_EQ(lit, std::clamp(c.Level, 1, 20));
    });
  }
}

// Whole millions, thousands of millions and so on, never more than three digits: the text
// stays on the chip it is written on, clear of the memory bar's mark (from x 84), for every
// total a machine can have.
TEST(MemoryGauge, TheLabelGivesTheTotalInAtMostThreeDigitsOfItsUnit) {
  const std::vector<std::pair<uint64_t, const char*>> cases = {
      {8388608, "8 MBytes"},          {33554432, "33 MBytes"},
      {67108864, "67 MBytes"},        {134217728, "134 MBytes"},
      {999999999, "999 MBytes"},      {1000000000, "1 GBytes"},
      {8589934592ull, "8 GBytes"},    {68719476736ull, "68 GBytes"},
      {999999999999ull, "999 GBytes"}, {1000000000000ull, "1 TBytes"},
      {plat::MaxPhysicalMemory, "4 PBytes"},
  };
  for (const auto& [total, text] : cases) {
    TProgramRun run;
    run.Platform.SetMemory(total, total / 2);
    run.Run([&run, &text = text] {
      run.Platform.Advance(10);
      EXPECT_EQ(Form1->Label1->Caption(), text);
      EXPECT_EQ(Form1->Label1->Left(), 28);
      EXPECT_LE(Form1->Label1->Left() + Form1->Label1->Width(), 80) << text;
    });
  }
}

// A system that cannot say (no figures, a total of 0) or says what no machine has: the label
// claims no figure and the bar no memory, from the first tick or later in the run, and the
// figure shows at the first tick that reads one.
TEST(MemoryGauge, NoReadingLeavesTheLabelEmptyAndTheBarDarkUntilOneReads) {
  const std::vector<std::pair<const char*, plat::TMemoryStatus>> cases = {
      {"nothing", {0, 0}},
      {"a total of zero", {0, 500000000}},
      {"beyond any machine", {plat::MaxPhysicalMemory + 1, 1000}},
      {"the largest figure there is", {UINT64_MAX, UINT64_MAX / 2}},
  };
  for (const auto& c : cases) {
    const plat::TMemoryStatus& status = c.second;
    for (const bool readBefore : {false, true}) {
      SCOPED_TRACE(std::string(c.first) + (readBefore ? ", after a reading" : ", from the start"));
      TProgramRun run;
      run.Platform.SetMemory(readBefore ? 1000000000 : status.TotalPhys, readBefore ? 250000000 : status.AvailPhys);
      run.Run([&] {
        run.Platform.Advance(10);
        if (readBefore) {
          EXPECT_EQ(LitOnScreen(run.Platform.Window()->Frame()), 15);
          run.Platform.SetMemory(status.TotalPhys, status.AvailPhys);
          run.Platform.Advance(10);
        }
        EXPECT_EQ(Form1->Label1->Caption(), "");
        EXPECT_EQ(LitOnScreen(run.Platform.Window()->Frame()), 0);
        for (const TShape* segment : Form1->MemBar()) EXPECT_FALSE(segment->Visible());
        run.Platform.SetMemory(2000000000, 1500000000);
        run.Platform.Advance(10);
        EXPECT_EQ(Form1->Label1->Caption(), "2 GBytes");
        EXPECT_EQ(LitOnScreen(run.Platform.Window()->Frame()), 5);
      });
      EXPECT_TRUE(run.Platform.MessageBoxes().empty());
    }
  }
}

TEST(MemoryGauge, TheLabelFollowsAChangeOfTheTotalAtTheNextTick) {
  TProgramRun run;
  run.Platform.SetMemory(999999999, 500000000);
  run.Run([&] {
    run.Platform.Advance(10);
    EXPECT_EQ(Form1->Label1->Caption(), "999 MBytes");
    // Memory added to a running machine (a balloon driver, a hot-plugged module), then taken
    // away: the text is drawn anew, though the share in use, and so the bar, stays the same.
    for (const auto& [total, text] : std::vector<std::pair<uint64_t, const char*>>{
             {1000000000, "1 GBytes"}, {2000000000, "2 GBytes"}, {999999999, "999 MBytes"}}) {
      run.Platform.Advance(10);
      const uint64_t presents = run.Platform.Window()->Presents();
      run.Platform.SetMemory(total, total / 2);
      run.Platform.Advance(10);
      EXPECT_EQ(Form1->Label1->Caption(), text);
      EXPECT_EQ(MemLevel, 10);
      EXPECT_GT(run.Platform.Window()->Presents(), presents) << text;
    }
  });
}

TEST(MemoryGauge, FiguresThatChangeDuringARunReachTheScreenOnTheNextTick) {
  TProgramRun run;
  run.Platform.SetMemory(1000000000, 500000000);
  run.Run([&] {
    run.Platform.Advance(10);
    EXPECT_EQ(MemLevel, 10);
    EXPECT_EQ(LitOnScreen(run.Platform.Window()->Frame()), 10);
    // Up and down, each change shown by the very next tick and not before.
    for (const auto& [avail, level] : std::vector<std::pair<uint64_t, int>>{{250000000, 15}, {900000000, 2}, {0, 20}}) {
      run.Platform.SetMemory(1000000000, avail);
      run.Platform.Advance(9);
      EXPECT_NE(LitOnScreen(run.Platform.Window()->Frame()), level);
      run.Platform.Advance(1);
      EXPECT_EQ(MemLevel, level);
      EXPECT_EQ(LitOnScreen(run.Platform.Window()->Frame()), level) << avail;
    }
  });
}

}  // namespace
