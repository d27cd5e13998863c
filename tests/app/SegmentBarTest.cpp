#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Unit1.h"

namespace {

constexpr uint8_t Greens[20] = {80, 86, 98, 104, 116, 128, 134, 146, 152, 164,
                                176, 182, 194, 200, 212, 224, 230, 242, 249, 255};

// Memory figures whose share in use gives the memory bar this level (1..19).
void SetMemoryLevel(plat::headless::THeadlessPlatform& p, int level) {
  const uint64_t total = 400000000;
  p.SetMemory(total, total - total / 20 * level);
}

int LitMemSegments() {
  int lit = 0;
  for (int i = 0; i < 20; ++i) {
    if (Form1->MemBar()[i]->Visible()) {
      // A gap makes the count lag behind the index: with segments 0, 1 and 3 visible, lit is 2
      // when i is 3.
      EXPECT_EQ(lit, i) << "segments must be lit from the left";
      ++lit;
    }
  }
  return lit;
}

TEST(SegmentBars, FullBarsLieOnTheirRowsInTheirGreens) {
  TProgramRun run;
  run.Run([&] {
    // No time has passed yet, so both bars are still full.
    const plat::TPixelBuffer& frame = run.Platform.Window()->Frame();
    for (int top : {45, 72}) {
      for (int i = 0; i < 20; ++i) {
        // Segments start 7 pixels apart: one black outline column, then six green ones. For i = 19
        // that is 241, then 242 to 247.
        const int x = 108 + 7 * i;
        const uint32_t green = static_cast<uint32_t>(Greens[i]) << 8;
        for (int y = top; y < top + 15; ++y) ASSERT_EQ(frame.At(x, y), 0u) << "outline at " << x << "," << y;
        for (int dx = 1; dx <= 6; ++dx) {
          EXPECT_EQ(frame.At(x + dx, top), 0u);
          EXPECT_EQ(frame.At(x + dx, top + 14), 0u);
          for (int y = top + 1; y < top + 14; ++y) ASSERT_EQ(frame.At(x + dx, y), green) << x + dx << "," << y;
        }
      }
      // Segment 20 closes the bar with its own right edge at x 248.
      for (int y = top; y < top + 15; ++y) EXPECT_EQ(frame.At(248, y), 0u);
      // The two bars are 27 rows apart and identical.
    }
    for (int x = 108; x <= 248; ++x)
      for (int y = 45; y < 60; ++y) ASSERT_EQ(frame.At(x, y), frame.At(x, y + 27));
  });
}

TEST(SegmentBars, SegmentsHaveTheirStoredSizesAndPaletteGreens) {
  TProgramRun run;
  run.Run([&] {
    for (int i = 1; i <= 20; ++i) {
      for (TShape* s : {Form1->CpuBar()[i - 1], Form1->MemBar()[i - 1]}) {
        // Inner segments are 9 wide on a step of 7, so they overlap the next by two columns:
        // segment 3 spans 122 to 130.
        EXPECT_EQ(s->Width(), i == 1 || i == 20 ? 8 : 9);
        EXPECT_EQ(s->Height(), 15);
        EXPECT_EQ(s->Left(), 108 + 7 * (i - 1));
        EXPECT_EQ(s->Brush().Color(), 0x02000000u | static_cast<uint32_t>(Greens[i - 1]) << 8);
        EXPECT_EQ(s->Pen().Width(), 0);
      }
    }
  });
}

// One run through levels up and down: each tick lights exactly that many segments, from the
// left; at most 2.5 % in use reads as level 0, and an idle machine shows one segment, not a
// stale bar.
TEST(SegmentBars, ALevelLightsThatManySegmentsFromTheLeft) {
  const struct {
    uint64_t Total, Avail;
    int Level, Lit;
  } steps[] = {
      {400000000, 380000000, 1, 1}, {400000000, 260000000, 7, 7},  {400000000, 340000000, 3, 3},
      {1000, 0, 20, 20},            {400000000, 300000000, 5, 5},  {4000, 3950, 0, 1},
      {400000000, 20000000, 19, 19}, {4000, 4400, -2, 1},
  };
  TProgramRun run;
  run.Run([&] {
    for (const auto& step : steps) {
      run.Platform.SetMemory(step.Total, step.Avail);
      run.Platform.Advance(10);
      EXPECT_EQ(MemLevel, step.Level) << step.Avail;
      EXPECT_EQ(LitMemSegments(), step.Lit) << step.Avail;
    }
  });
}

TEST(SegmentBars, AnUnlitSegmentShowsTheDarkCellBeneath) {
  TProgramRun run;
  run.Run([&] {
    SetMemoryLevel(run.Platform, 3);
    run.Platform.Advance(10);
    const plat::TPixelBuffer& frame = run.Platform.Window()->Frame();
    // Segment 3 shows its own right outline; segment 4's place shows the dark cell beneath.
    for (int y = 72; y < 87; ++y) EXPECT_EQ(frame.At(130, y), 0u) << y;
    EXPECT_NE(frame.At(133, 80) & 0x00FF00, static_cast<uint32_t>(Greens[3]) << 8);
  });
}

// Levels beyond the range show the nearest end, whatever the bar showed before.
TEST(SegmentBars, ShowLevelBeyondTheRangeShowsTheNearestEnd) {
  const struct {
    int32_t Level;
    int Lit;
  } cases[] = {{21, 20}, {INT32_MAX, 20}, {20, 20}, {1, 1}, {0, 1}, {-1, 1}, {INT32_MIN, 1}};
  TProgramRun run;
  run.Run([&] {
    std::array<TShape*, 20> bar = Form1->CpuBar();
    for (const auto& c : cases) {
      ShowLevel(bar, 7);
      ShowLevel(bar, c.Level);
      for (int i = 0; i < 20; ++i) EXPECT_EQ(bar[i]->Visible(), i < c.Lit) << c.Level << ": segment " << i + 1;
    }
  });
}

TEST(SegmentBars, AnUnchangedLevelPaintsNothing) {
  TProgramRun run;
  run.Run([&] {
    SetMemoryLevel(run.Platform, 7);
    run.Platform.Advance(1000);  // both gauges have settled
    const uint64_t presents = run.Platform.Window()->Presents();
    run.Platform.Advance(1000);
    EXPECT_EQ(run.Platform.Window()->Presents(), presents);
    SetMemoryLevel(run.Platform, 8);
    run.Platform.Advance(10);
    EXPECT_GT(run.Platform.Window()->Presents(), presents);
  });
}

}  // namespace
