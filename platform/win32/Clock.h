// The worker's timed waits and the stopwatch's millisecond count, both finer than the system
// clock's tick, so that the tick is never read as load.
#pragma once

#include <cstdint>

#include "win32/Win32.h"

namespace plat::win32 {

// Waits for the object up to ms: on a high-resolution waitable timer where the system has
// them, so that the wait ends on time rather than on a later clock tick. True when signalled.
bool WaitOnTime(HANDLE object, uint32_t ms);

// 0 where timed waits end on time; else the system clock's tick, in microseconds.
uint32_t WaitGrainUs();

// Milliseconds from the performance counter, wrapping at 2^32.
uint32_t PreciseTickCount();

}  // namespace plat::win32
