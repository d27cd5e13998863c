#include "posix/Clock.h"

#include <time.h>
#include "TickPath.h"

namespace plat::posix {

PG_TICK_PATH uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

namespace {

// The memory tick comes 64 times a second and the time-zone arithmetic is most of a tick's
// work: it is done once per wall-clock second, per thread.
PG_TICK_PATH TLocalDateTime LocalAt(time_t second, long nanoseconds) {
  thread_local time_t cachedSecond = -1;
  thread_local tm local{};
  if (second != cachedSecond) {
    localtime_r(&second, &local);
    cachedSecond = second;
  }
  TLocalDateTime now;
  now.Year = local.tm_year + 1900;
  now.Month = local.tm_mon + 1;
  now.Day = local.tm_mday;
  now.Hour = local.tm_hour;
  now.Minute = local.tm_min;
  now.Second = local.tm_sec;
  now.Millisecond = static_cast<int>(nanoseconds / 1000000);
  return now;
}

}  // namespace

PG_TICK_PATH TLocalDateTime LocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return LocalAt(ts.tv_sec, ts.tv_nsec);
}

PG_TICK_PATH TLocalDateTime LocalNowAt(uint64_t monotonicUs) {
  // The wall clock's lead over the monotonic one, asked again every second: a clock set by the
  // user or by time synchronisation shows within a second.
  thread_local uint64_t askedInSecond = UINT64_MAX;
  thread_local int64_t leadUs = 0;
  if (monotonicUs / 1000000 != askedInSecond) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    leadUs = static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000 - static_cast<int64_t>(MonotonicUs());
    askedInSecond = monotonicUs / 1000000;
  }
  const int64_t wallUs = static_cast<int64_t>(monotonicUs) + leadUs;
  const int64_t second = wallUs >= 0 ? wallUs / 1000000 : (wallUs - 999999) / 1000000;
  return LocalAt(static_cast<time_t>(second), static_cast<long>(wallUs - second * 1000000) * 1000);
}

}  // namespace plat::posix
