// Input reaches the program without allocating: a failed allocation on the way in would be an
// exception outside every handler, and the pointer's moves come by the hundred.
#include <gtest/gtest.h>

#include "AllocationCount.h"
#include "ProgramRun.h"

using toolkit::mbLeft;
using toolkit::mbMiddle;

namespace {

// Across the window and off it, and presses on the body, where nothing but the mouse happens.
void Burst(plat::headless::THeadlessPlatform& platform) {
  for (int i = 0; i < 300; ++i) {
    const int x = (i * 7) % 320 - 20, y = 20 + (i * 3) % 100;
    platform.MouseMove(x, y);
  }
  for (int i = 0; i < 20; ++i) {
    platform.MouseDown(i % 2 ? mbLeft : mbMiddle, 150 + i, 60);
    platform.MouseMove(151 + i, 61);
    platform.MouseUp(i % 2 ? mbLeft : mbMiddle, 151 + i, 61);
  }
}

TEST(InputAllocation, ABurstOfMouseInputAllocatesNothing) {
  TProgramRun run;
  long allocations = -1;
  run.Run([&] {
    run.Platform.Advance(1000);
    // Whatever is made once (on a first paint, say) is made now.
    Burst(run.Platform);
    alloccount::Start();
    Burst(run.Platform);
    allocations = alloccount::Stop();
    run.Platform.RequestClose();
  });
  EXPECT_EQ(allocations, 0);
}

// The counter counts.
TEST(InputAllocation, TheCounterSeesAnAllocation) {
  alloccount::Start(true);
  void* p = ::operator new(16);
  const long counted = alloccount::Stop();
  ::operator delete(p);
  EXPECT_EQ(counted, 1);
}

}  // namespace
