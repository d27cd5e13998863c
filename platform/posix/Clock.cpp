#include "posix/Clock.h"

#include <time.h>
#include "TickPath.h"

namespace plat::posix {

PG_TICK_PATH uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

PG_TICK_PATH TLocalDateTime LocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The memory tick comes 64 times a second and the time-zone arithmetic is most of a
  // tick's work: it is done once per wall-clock second, per thread.
  thread_local time_t cachedSecond = -1;
  thread_local tm local{};
  if (ts.tv_sec != cachedSecond) {
    localtime_r(&ts.tv_sec, &local);
    cachedSecond = ts.tv_sec;
  }
  TLocalDateTime now;
  now.Year = local.tm_year + 1900;
  now.Month = local.tm_mon + 1;
  now.Day = local.tm_mday;
  now.Hour = local.tm_hour;
  now.Minute = local.tm_min;
  now.Second = local.tm_sec;
  now.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return now;
}

}  // namespace plat::posix
