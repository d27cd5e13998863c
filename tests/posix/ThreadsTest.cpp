/*
 * Checks events and threads on Linux. A wait with a zero timeout polls an event, which shows
 * whether a signal is kept or consumed. The thread tests park the new thread at an event until the
 * test releases it, and join it before reading what it recorded.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>

#include "posix/Threads.h"

namespace plat::posix {
namespace {

TEST(PosixEvent, AutoResetReleasesOneWait) {
  auto event = NewEvent(false, false);
  EXPECT_FALSE(event->Wait(0));
  event->Set();
  EXPECT_TRUE(event->Wait(0));
  EXPECT_FALSE(event->Wait(0));
}

TEST(PosixEvent, ManualResetStaysSignalledUntilReset) {
  auto event = NewEvent(true, true);
  EXPECT_TRUE(event->Wait(0));
  EXPECT_TRUE(event->Wait(0));
  event->Reset();
  EXPECT_FALSE(event->Wait(0));
}

TEST(PosixEvent, SetFromAnotherThreadEndsAnInfiniteWait) {
  auto event = NewEvent(false, false);
  auto thread = StartThread([&] { event->Set(); });
  EXPECT_TRUE(event->Wait(IEvent::Infinite));
}

TEST(PosixThread, DestructorJoins) {
  auto go = NewEvent(true, false);
  std::atomic<bool> finished = false;
  {
    auto thread = StartThread([&] {
      go->Wait(IEvent::Infinite);
      finished = true;
    });
    // The thread object dies right after this release, so the flag is sure to be set below only if
    // its destructor waits for the body.
    go->Set();
  }
  EXPECT_TRUE(finished);
}

// Each case: the priority set from outside on a thread that is already running, then what
// the thread itself sees.
TEST(PosixThread, PriorityAppliesToARunningThread) {
  const int base = getpriority(PRIO_PROCESS, 0);
  auto go = NewEvent(true, false);
  int nice = 0;
  auto thread = StartThread([&] {
    go->Wait(IEvent::Infinite);
    // On Linux this reads the calling thread's own nice value, so it must run inside the thread.
    nice = getpriority(PRIO_PROCESS, 0);
  });
  thread->SetPriority(tpLowest);
  go->Set();
  thread->Join();
  // Nice values stop at 19: a base of 0 gives 10, a base of 12 gives 19, not 22.
  EXPECT_EQ(nice, std::min(19, base + 10));
}

TEST(PosixThread, IdlePriorityUsesTheIdleScheduler) {
  auto go = NewEvent(true, false);
  int policy = -1;
  auto thread = StartThread([&] {
    go->Wait(IEvent::Infinite);
    policy = sched_getscheduler(0);
  });
  thread->SetPriority(tpIdle);
  go->Set();
  thread->Join();
  EXPECT_EQ(policy, SCHED_IDLE);
}

}  // namespace
}  // namespace plat::posix
