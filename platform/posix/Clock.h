#pragma once

#include <cstdint>

#include "Platform.h"

namespace plat::posix {

// Microseconds and milliseconds of CLOCK_MONOTONIC: unaffected by changes of the wall clock.
uint64_t MonotonicUs();
inline uint64_t MonotonicMs() { return MonotonicUs() / 1000u; }
// The same, truncated: wraps like the tick count the application expects.
inline uint32_t TickCount() { return static_cast<uint32_t>(MonotonicMs()); }
TLocalDateTime LocalNow();
// Local time at a moment of the monotonic clock (microseconds) that the caller has already read:
// the wall clock is asked only once per second of it, so that a tick reads one clock, once.
TLocalDateTime LocalNowAt(uint64_t monotonicUs);

}  // namespace plat::posix
