#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>

#include "Faults.h"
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

// The priority set from outside on a thread that is already running, then what the thread
// itself sees, in a child started at each nice value: a worker below normal sits below the
// process, wherever the process sits, and never above it.
TEST(PosixThread, PriorityCountsFromTheProcesssOwnNiceValue) {
  struct TCase {
    int ProcessNice;
    TThreadPriority Priority;
    int ThreadNice;
  };
  const TCase cases[] = {
      {0, tpLower, 5}, {0, tpLowest, 10}, {0, tpNormal, 0}, {7, tpLower, 12},
      {16, tpLower, 19}, {19, tpLower, 19}, {19, tpLowest, 19}, {19, tpNormal, 19},
  };
  for (const TCase& c : cases) {
    const int status = faults::InChild([&] {
      errno = 0;
      const int now = getpriority(PRIO_PROCESS, 0);
      if (errno != 0 || now > c.ProcessNice || nice(c.ProcessNice - now) == -1) return 100;
      auto go = NewEvent(true, false);
      int seen = -100;
      auto thread = StartThread([&] {
        go->Wait(IEvent::Infinite);
        seen = getpriority(PRIO_PROCESS, 0);
      });
      thread->SetPriority(c.Priority);
      go->Set();
      thread->Join();
      return seen + 20;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "nice " << c.ProcessNice;
    if (WEXITSTATUS(status) == 100) continue;  // this process already runs above it
    EXPECT_EQ(WEXITSTATUS(status) - 20, c.ThreadNice) << "nice " << c.ProcessNice << ", priority " << c.Priority;
  }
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
