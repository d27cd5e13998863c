#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "posix/TimerQueue.h"

namespace plat::posix {
namespace {

constexpr uint64_t Grid = TTimerQueue::GridUs;
constexpr uint64_t Ms = 1000;
constexpr uint64_t Second = 1000 * Ms;
constexpr uint64_t Hour = 3600 * Second;

// One turn of the X11 loop: sleep until the nearest deadline, rounded up to whole
// milliseconds as poll() takes it, then fire what is due. False without timers.
bool WakeOnce(TTimerQueue& timers, uint64_t& now) {
  const int64_t wait = timers.TimeToNext(now);
  if (wait < 0) return false;
  now += (static_cast<uint64_t>(wait) + Ms - 1) / Ms * Ms;
  timers.FireDue(now);
  return true;
}

struct TGridCase {
  uint32_t PeriodMs;
  uint64_t GridTicksApart;
};

class TimerQueueGrid : public testing::TestWithParam<TGridCase> {};

TEST_P(TimerQueueGrid, FiresOnGridTicksWithoutDriftForAnHour) {
  const auto [periodMs, apart] = GetParam();
  TTimerQueue timers;
  // An odd start, between two grid ticks and between two milliseconds.
  const uint64_t start = 7 * Hour + 123457;
  uint64_t now = start;
  std::vector<uint64_t> fired;
  timers.Add(periodMs, [&] { fired.push_back(now); }, start);
  uint64_t wakes = 0;
  while (now < start + Hour && WakeOnce(timers, now)) ++wakes;

  ASSERT_FALSE(fired.empty());
  // Not before its period (at least 10 ms), and on the first grid tick after it.
  const uint64_t period = std::max<uint64_t>(periodMs, 10) * Ms;
  const uint64_t firstTick = fired.front() / Grid * Grid;
  EXPECT_GE(firstTick, start + period);
  EXPECT_LT(firstTick, start + period + Grid);
  for (size_t i = 0; i < fired.size(); ++i) {
    const uint64_t tick = firstTick + i * apart * Grid;
    // Within the millisecond that poll() rounds up to, never before the tick.
    ASSERT_GE(fired[i], tick) << "firing " << i;
    ASSERT_LT(fired[i], tick + Ms) << "firing " << i;
  }
  // Until the hour is over: the k-th firing is exactly k periods of the grid after the first.
  EXPECT_GE(fired.back(), start + Hour);
  ASSERT_GE(fired.size(), 2u);
  EXPECT_LT(fired[fired.size() - 2], start + Hour);
  // The loop woke only to fire.
  EXPECT_EQ(wakes, fired.size());
}

INSTANTIATE_TEST_SUITE_P(Periods, TimerQueueGrid,
                         testing::Values(TGridCase{1, 1}, TGridCase{10, 1}, TGridCase{16, 2},
                                         TGridCase{500, 32}, TGridCase{1000, 64}),
                         [](const auto& info) { return std::to_string(info.param.PeriodMs) + "ms"; });

TEST(TimerQueue, TimersShareTheGridSoTheLoopWakesOnlyOnItsTicks) {
  TTimerQueue timers;
  uint64_t now = 5 * Second;  // on a grid tick
  int fast = 0, slow = 0, frames = 0;
  timers.Add(1, [&] { ++fast; }, now);
  timers.Add(200, [&] { ++slow; }, now);
  timers.Add(1000, [&] { ++frames; }, now);
  uint64_t wakes = 0;
  const uint64_t end = now + 10 * Second;
  while (now < end && WakeOnce(timers, now)) ++wakes;
  EXPECT_EQ(wakes, static_cast<uint64_t>(fast));
  EXPECT_EQ(fast, 640);
  EXPECT_EQ(frames, 10);
  // 200 ms is 12.8 grid ticks: every 13, so 49 in 10 s.
  EXPECT_EQ(slow, 49);
}

TEST(TimerQueue, LateTickFiresOnceAndCountsFromTheGridTickItWasServedOn) {
  TTimerQueue timers;
  int ticks = 0;
  timers.Add(1000, [&] { ++ticks; }, 0);
  EXPECT_EQ(timers.TimeToNext(0), static_cast<int64_t>(64 * Grid));
  timers.FireDue(64 * Grid - 1);
  EXPECT_EQ(ticks, 0);
  // Three and a half seconds late: one tick, none replayed.
  const uint64_t late = 64 * Grid + 3500 * Ms;
  timers.FireDue(late);
  EXPECT_EQ(ticks, 1);
  const uint64_t served = late / Grid * Grid;
  EXPECT_EQ(timers.TimeToNext(late), static_cast<int64_t>(served + 64 * Grid - late));
  timers.FireDue(late);
  EXPECT_EQ(ticks, 1);
  timers.FireDue(served + 64 * Grid);
  EXPECT_EQ(ticks, 2);
}

TEST(TimerQueue, NearestDeadlineOfSeveral) {
  TTimerQueue timers;
  EXPECT_EQ(timers.TimeToNext(0), -1);
  timers.Add(500, [] {}, 0);
  const uint32_t fast = timers.Add(30, [] {}, 10 * Ms);
  // 40 ms is due on the grid tick at 46.875 ms.
  EXPECT_EQ(timers.TimeToNext(20 * Ms), static_cast<int64_t>(3 * Grid - 20 * Ms));
  EXPECT_EQ(timers.TimeToNext(50 * Ms), 0);  // overdue
  timers.Remove(fast);
  EXPECT_EQ(timers.TimeToNext(50 * Ms), static_cast<int64_t>(32 * Grid - 50 * Ms));
}

TEST(TimerQueue, KillingItselfInsideItsTickIsSafe) {
  TTimerQueue timers;
  auto state = std::make_shared<int>(0);
  uint32_t id = 0;
  id = timers.Add(10, [&timers, &id, state] {
    timers.Remove(id);
    // The callback and what it captured must outlive its own removal.
    ++*state;
  }, 0);
  const std::weak_ptr<int> watch = state;
  state.reset();
  timers.FireDue(Grid);
  timers.FireDue(2 * Grid);
  EXPECT_TRUE(timers.Empty());
  EXPECT_EQ(timers.TimeToNext(2 * Grid), -1);
  EXPECT_TRUE(watch.expired());
}

TEST(TimerQueue, TimerKilledByAnEarlierTickInTheSameBatchDoesNotTick) {
  TTimerQueue timers;
  std::vector<int> order;
  uint32_t second = 0;
  timers.Add(10, [&] { order.push_back(1); timers.Remove(second); }, 0);
  second = timers.Add(10, [&] { order.push_back(2); }, 0);
  timers.FireDue(Grid);
  EXPECT_EQ(order, std::vector<int>{1});
}

TEST(TimerQueue, NestedLoopInsideATickDoesNotRepeatIt) {
  // A tick that opens a modal box: the box's loop services the other timers but does not
  // run the first one again on the same grid tick.
  TTimerQueue timers;
  int outer = 0, other = 0;
  bool nested = false;
  timers.Add(10, [&] {
    ++outer;
    if (!nested) {
      nested = true;
      timers.FireDue(Grid);
      timers.FireDue(2 * Grid);
    }
  }, 0);
  timers.Add(10, [&] { ++other; }, 0);
  timers.FireDue(Grid);
  EXPECT_EQ(outer, 2);  // on the first tick, then on the second inside the nested loop
  EXPECT_EQ(other, 2);  // on both ticks inside the nested loop; the outer batch skips it
}

TEST(TimerQueue, KillingItselfInsideANestedTickOfItselfIsSafe) {
  // The timer's own tick opens a nested loop, whose tick of the same timer kills it: the
  // outer tick is still running the callback, which must stay alive until it returns.
  TTimerQueue timers;
  auto state = std::make_shared<int>(0);
  uint32_t id = 0;
  id = timers.Add(10, [&timers, &id, state] {
    const int depth = ++*state;
    if (depth == 1) timers.FireDue(2 * Grid);
    else timers.Remove(id);
    EXPECT_GT(*state, 0);  // read after the nested loop, through what the callback captured
  }, 0);
  const std::weak_ptr<int> watch = state;
  state.reset();
  timers.FireDue(Grid);
  EXPECT_TRUE(timers.Empty());
  EXPECT_EQ(timers.TimeToNext(3 * Grid), -1);
  timers.FireDue(3 * Grid);
  EXPECT_TRUE(watch.expired());
}

TEST(TimerQueue, ATickThatThrowsLeavesItsTimerAsItWas) {
  TTimerQueue timers;
  int ticks = 0;
  const uint32_t id = timers.Add(10, [&] {
    ++ticks;
    throw std::runtime_error("tick");
  }, 0);
  EXPECT_THROW(timers.FireDue(Grid), std::runtime_error);
  EXPECT_THROW(timers.FireDue(2 * Grid), std::runtime_error);
  EXPECT_EQ(ticks, 2);
  timers.Remove(id);
  EXPECT_TRUE(timers.Empty());
  timers.FireDue(3 * Grid);
  EXPECT_EQ(ticks, 2);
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
