// Input reaches the program without allocating: a failed allocation on the way in would be an
// exception outside every handler, and the pointer's moves come by the hundred.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "ProgramRun.h"

using toolkit::mbLeft;
using toolkit::mbMiddle;

namespace {
// Counted on the test's own thread only: workers go their own way.
thread_local bool GCounting = false;
thread_local long GAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (GCounting) ++GAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replacements pair with the operator new above, which takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
    GAllocations = 0;
    GCounting = true;
    Burst(run.Platform);
    GCounting = false;
    allocations = GAllocations;
    run.Platform.RequestClose();
  });
  EXPECT_EQ(allocations, 0);
}

// The counter counts.
TEST(InputAllocation, TheCounterSeesAnAllocation) {
  GAllocations = 0;
  GCounting = true;
  void* p = ::operator new(16);
  GCounting = false;
  ::operator delete(p);
  EXPECT_EQ(GAllocations, 1);
}

}  // namespace
