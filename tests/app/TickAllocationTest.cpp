// The gauge ticks 64 times a second all day, and its processor worker hands over five times a
// second: neither may allocate, whatever the figures do.
#include <gtest/gtest.h>

#include "AllocationCount.h"
#include "ProgramRun.h"
#include "Unit1.h"

namespace {

constexpr uint64_t GiB = 1024ull * 1024 * 1024;

TEST(TickAllocation, AMinuteOfBothTimersAllocatesNothing) {
  TProgramRun run;
  run.Platform.SetMemory(16 * GiB, 8 * GiB);
  long steady = -1, changing = -1;
  int32_t memLevel = -1;
  run.Run([&] {
    // What is made once (the first readings and paints, the label's text) is made now.
    run.Platform.Advance(2000);
    alloccount::Start(true);
    run.Platform.Advance(60000);
    steady = alloccount::Stop();
    // Figures that move: the bars change, and nothing is allocated for that either. (The
    // headless window's record of what a reader hears is the test's, and has room made first.)
    run.Platform.Window()->AccessibleEvents().reserve(10000);
    alloccount::Start(true);
    for (int second = 0; second < 60; ++second) {
      run.Platform.SetMemory(16 * GiB, (second % 16) * GiB);
      run.Platform.SetProcessorBusy(static_cast<uint32_t>(second * 37 % 101));
      run.Platform.Advance(1000);
    }
    changing = alloccount::Stop();
    memLevel = MemLevel;
    run.Platform.RequestClose();
  });
  EXPECT_EQ(steady, 0);
  EXPECT_EQ(changing, 0);
  // The last figure reached the bar: 11 GiB of 16 free is 69 %, 6 segments in use.
  EXPECT_EQ(memLevel, 6);
}

}  // namespace
