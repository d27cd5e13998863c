#include <gtest/gtest.h>

#include <cstdlib>

#include "posix/Clock.h"

namespace {

using plat::posix::LocalNow;
using plat::posix::LocalNowAt;
using plat::posix::MonotonicUs;

int64_t SecondsOfDay(const plat::TLocalDateTime& t) { return (t.Hour * 60 + t.Minute) * 60 + t.Second; }

// The tick's local time comes from the monotonic moment the loop read, not from another clock.
TEST(TickClock, LocalTimeAtAMonotonicMomentIsTheWallClocksThen) {
  const plat::TLocalDateTime wall = LocalNow();
  const uint64_t now = MonotonicUs();
  const plat::TLocalDateTime atNow = LocalNowAt(now);
  EXPECT_EQ(atNow.Day, wall.Day);
  EXPECT_LE(std::llabs(SecondsOfDay(atNow) - SecondsOfDay(wall)), 1);
  // Moments later in the same second and in the next ones move it on by as much.
  const plat::TLocalDateTime later = LocalNowAt(now + 2'500'000);
  const int64_t ms = (SecondsOfDay(later) - SecondsOfDay(atNow)) * 1000 + later.Millisecond - atNow.Millisecond;
  if (later.Day == atNow.Day) {
    EXPECT_GE(ms, 2499);
    EXPECT_LE(ms, 2501);
  }
}

}  // namespace
