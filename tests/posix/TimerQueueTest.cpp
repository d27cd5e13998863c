#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "posix/TimerQueue.h"

namespace plat::posix {
namespace {

TEST(TimerQueue, TicksOnItsPeriod) {
  TTimerQueue timers;
  int ticks = 0;
  timers.Add(100, [&] { ++ticks; }, 1000);
  EXPECT_EQ(timers.TimeToNext(1000), 100);
  timers.FireDue(1099);
  EXPECT_EQ(ticks, 0);
  timers.FireDue(1100);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timers.TimeToNext(1100), 100);
  timers.FireDue(1100);
  EXPECT_EQ(ticks, 1);
}

TEST(TimerQueue, LateTickFiresOnceAndKeepsToTheGrid) {
  TTimerQueue timers;
  int ticks = 0;
  timers.Add(100, [&] { ++ticks; }, 0);
  timers.FireDue(350);  // three deadlines missed
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timers.TimeToNext(350), 50);
  timers.FireDue(399);
  EXPECT_EQ(ticks, 1);
  timers.FireDue(400);
  EXPECT_EQ(ticks, 2);
}

TEST(TimerQueue, NearestDeadlineOfSeveral) {
  TTimerQueue timers;
  EXPECT_EQ(timers.TimeToNext(0), -1);
  timers.Add(500, [] {}, 0);
  const uint32_t fast = timers.Add(30, [] {}, 10);
  EXPECT_EQ(timers.TimeToNext(20), 20);
  EXPECT_EQ(timers.TimeToNext(45), 0);  // overdue
  timers.Remove(fast);
  EXPECT_EQ(timers.TimeToNext(45), 455);
}

TEST(TimerQueue, KillingItselfInsideItsTickIsSafe) {
  TTimerQueue timers;
  auto state = std::make_shared<int>(0);
  uint32_t id = 0;
  id = timers.Add(10, [&timers, &id, weak = std::weak_ptr<int>(state), state] {
    timers.Remove(id);
    // The callback and what it captured must outlive its own removal.
    ++*state;
  }, 0);
  state.reset();
  timers.FireDue(10);
  timers.FireDue(20);
  EXPECT_TRUE(timers.Empty());
  EXPECT_EQ(timers.TimeToNext(20), -1);
}

TEST(TimerQueue, TimerKilledByAnEarlierTickInTheSameBatchDoesNotTick) {
  TTimerQueue timers;
  std::vector<int> order;
  uint32_t second = 0;
  timers.Add(10, [&] { order.push_back(1); timers.Remove(second); }, 0);
  second = timers.Add(10, [&] { order.push_back(2); }, 0);
  timers.FireDue(10);
  EXPECT_EQ(order, std::vector<int>{1});
}

TEST(TimerQueue, NestedLoopInsideATickDoesNotRepeatIt) {
  // A tick that opens a modal box: the box's loop services the other timers but does not
  // run the first one again at the same time.
  TTimerQueue timers;
  int outer = 0, other = 0;
  bool nested = false;
  timers.Add(10, [&] {
    ++outer;
    if (!nested) {
      nested = true;
      timers.FireDue(10);
      timers.FireDue(20);
    }
  }, 0);
  timers.Add(10, [&] { ++other; }, 0);
  timers.FireDue(10);
  EXPECT_EQ(outer, 2);  // at 10, then again at 20 inside the nested loop
  EXPECT_EQ(other, 2);  // at 10 and 20 inside the nested loop; the outer batch skips it
}

TEST(TimerQueue, IdsAreDistinctAndNonZero) {
  TTimerQueue timers;
  const uint32_t a = timers.Add(10, [] {}, 0), b = timers.Add(10, [] {}, 0);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace plat::posix
