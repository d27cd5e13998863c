#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "Unit1.h"

using toolkit::tpLower;

namespace {

int LitCpuSegments() {
  int lit = 0;
  for (TShape* s : Form1->CpuBar()) lit += s->Visible();
  return lit;
}

TEST(CpuGauge, TheBarStaysFullUntilTheFirstRealReadingOnTheThirdTick) {
  TProgramRun run;
  run.Platform.SetWorkerLatency(30);
  run.Run([&] {
    EXPECT_EQ(Form1->ThreadedTimer1->Interval(), 200);
    EXPECT_EQ(Form1->ThreadedTimer1->ThreadPriority(), tpLower);
    EXPECT_EQ(run.Platform.LastThreadPriority(), tpLower);
    run.Platform.Advance(0);  // tick 1, handed over at start: a stopwatch that never ran
    EXPECT_EQ(Form1->Tag(), 1);
    EXPECT_EQ(CpuLevel, -67);
    EXPECT_EQ(LitCpuSegments(), 20);
    run.Platform.Advance(230);  // tick 2 starts the stopwatch
    EXPECT_EQ(Form1->Tag(), 0);
    EXPECT_EQ(LitCpuSegments(), 20);
    run.Platform.Advance(230);  // tick 3 reads a 230 ms span: 50 %
    EXPECT_EQ(CpuLevel, 10);
    EXPECT_EQ(LitCpuSegments(), 10);
  });
}

TEST(CpuGauge, AnIdleMachineShowsOneSegment) {
  TProgramRun run;
  run.Run([&] {
    run.Platform.Advance(600);
    EXPECT_EQ(CpuLevel, 0);
    EXPECT_EQ(LitCpuSegments(), 1);
    EXPECT_TRUE(Form1->CpuBar()[0]->Visible());
  });
}

struct TSpanCase {
  uint32_t ElapsedMs;
  int32_t Level;
  int Lit;
};

TEST(CpuGauge, TheExcessOverTwoHundredMillisecondsIsTheLoad) {
  const std::vector<TSpanCase> cases = {
      {150, -17, 1}, {198, -1, 1}, {199, 0, 1}, {200, 0, 1}, {201, 0, 1}, {202, 1, 1},   {204, 1, 1},
      {205, 2, 2},   {230, 10, 10}, {256, 19, 19}, {258, 19, 19}, {259, 20, 20}, {1000, 20, 20},
      // Two weeks asleep: the percentage leaves 32 bits and counts as full load.
      {1300000000u, 20, 20},
  };
  for (const auto& c : cases) {
    TProgramRun run;
    run.Run([&] {
      // Drive the handler by hand on exact spans.
      Form1->ThreadedTimer1->SetEnabled(false);
      run.Platform.Advance(0);  // the tick handed over at start still runs once
      Form1->SetTag(1);
      run.Platform.SetTickBase(0xFFFFFF00u);
      Form1->ThreadedTimer1Timer(Form1->ThreadedTimer1);  // starts the stopwatch
      run.Platform.SetTickBase(0xFFFFFF00u + c.ElapsedMs);  // the tick counter moves on, and wraps
      Form1->ThreadedTimer1Timer(Form1->ThreadedTimer1);  // reads it
      EXPECT_EQ(CpuLevel, c.Level) << c.ElapsedMs;
      EXPECT_EQ(LitCpuSegments(), c.Lit) << c.ElapsedMs;
      run.Platform.RequestClose();
    });
  }
}

TEST(CpuGauge, BothBarsLightTheSameSegmentsForTheSameLevel) {
  TProgramRun run;
  run.Platform.SetMemory(400000000, 200000000);  // level 10
  run.Platform.SetWorkerLatency(30);             // level 10
  run.Run([&] {
    run.Platform.Advance(700);
    EXPECT_EQ(LitCpuSegments(), 10);
    const plat::TPixelBuffer& frame = run.Platform.Window()->Frame();
    // Segments 1 to 10 span x 108..179; the art around them may differ in its dither.
    for (int x = 108; x <= 179; ++x)
      for (int y = 45; y < 60; ++y) ASSERT_EQ(frame.At(x, y), frame.At(x, y + 27)) << x << "," << y;
  });
}

}  // namespace

namespace {

struct TBusyCase {
  uint32_t BusyPercent;
  uint32_t Lateness;
  int Lit;
};

TEST(CpuGauge, TheBusyShareTheSystemCountsRaisesTheReading) {
  const std::vector<TBusyCase> cases = {
      {0, 0, 1},      // idle
      {50, 0, 10},    // half the processors busy, the worker on time
      {87, 0, 17},    // 7/8 busy: the lateness alone would read 0 %
      {100, 0, 20},
      {10, 30, 10},   // the larger of the two wins
  };
  for (const auto& c : cases) {
    TProgramRun run;
    run.Platform.SetProcessorBusy(c.BusyPercent);
    run.Platform.SetWorkerLatency(c.Lateness);
    run.Run([&] {
      run.Platform.Advance(uint64_t{3} * (200 + c.Lateness));
      EXPECT_EQ(LitCpuSegments(), c.Lit) << c.BusyPercent << "% busy, " << c.Lateness << " ms late";
      // When the load stops, the bar falls back to one segment.
      run.Platform.SetProcessorBusy(0);
      run.Platform.SetWorkerLatency(0);
      run.Platform.Advance(2000);
      EXPECT_EQ(LitCpuSegments(), 1);
    });
  }
}

}  // namespace

namespace {

constexpr uint32_t DefaultClockTickUs = 15625;

// Runs virtual time on a millisecond at a time until the CPU gauge's next tick of this phase
// has run (Tag 1: a reading, Tag 0: the stopwatch started).
void AdvanceToTickWithTag(TProgramRun& run, int tag) {
  bool left = Form1->Tag() != tag;
  for (int ms = 0; ms < 2000; ++ms) {
    run.Platform.Advance(1);
    if (Form1->Tag() != tag) left = true;
    else if (left) return;
  }
  FAIL() << "no tick with Tag " << tag << " within 2 s";
}

TEST(CpuGauge, TheClockTickThatEndsEveryWaitIsNotReadAsLoad) {
  TProgramRun run;
  run.Platform.SetTimerGranularity(DefaultClockTickUs);
  run.Run([&] {
    int32_t longest = 0;
    for (uint64_t late = 0; late < 16; ++late) {
      AdvanceToTickWithTag(run, 1);
      // The GUI thread is busy across the next tick, which then starts the stopwatch `late` ms
      // after it fell due: the span begins at every phase of the clock's tick in turn.
      run.Platform.Advance(200);
      run.Platform.Spend(4 + late);
      run.Platform.Advance(0);
      ASSERT_EQ(Form1->Tag(), 0);
      AdvanceToTickWithTag(run, 1);
      longest = std::max(longest, Form1->StopWatch1->ElapsedTime());
      EXPECT_EQ(CpuLevel, 0) << "span " << Form1->StopWatch1->ElapsedTime() << " ms";
      EXPECT_EQ(LitCpuSegments(), 1);
    }
    // The waits did end on the clock's tick: some overshot by most of one.
    EXPECT_GE(longest, 212);
    EXPECT_LE(longest, 216);
  });
}

struct TStarvedCase {
  uint32_t Lateness;
  int MinLevel;
  int MaxLevel;
};

TEST(CpuGauge, AStarvedWorkerStillReadsItsLoadWhereWaitsEndOnTheClockTick) {
  // At most one tick (5 segments) more than the lateness alone would read.
  const std::vector<TStarvedCase> cases = {{30, 10, 15}, {45, 15, 20}, {60, 20, 20}};
  for (const auto& c : cases) {
    TProgramRun run;
    run.Platform.SetTimerGranularity(DefaultClockTickUs);
    run.Platform.SetWorkerLatency(c.Lateness);
    run.Run([&] {
      for (int reading = 0; reading < 5; ++reading) {
        AdvanceToTickWithTag(run, 1);
        if (reading == 0) continue;  // the stopwatch had never run
        EXPECT_GE(CpuLevel, c.MinLevel) << c.Lateness << " ms late";
        EXPECT_LE(CpuLevel, c.MaxLevel) << c.Lateness << " ms late";
        EXPECT_EQ(LitCpuSegments(), CpuLevel);
      }
    });
  }
}

}  // namespace
