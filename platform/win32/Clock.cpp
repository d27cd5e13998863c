#include "win32/Clock.h"

#include "win32/Handles.h"

namespace plat::win32 {

namespace {

// Windows 10 1803 and later; older systems refuse the flag.
constexpr DWORD HighResolutionTimer = 0x00000002;

TKernelHandle NewHighResolutionTimer() {
  return TKernelHandle(CreateWaitableTimerExW(nullptr, nullptr, HighResolutionTimer, TIMER_ALL_ACCESS));
}

uint32_t ClockTickUs() {
  DWORD adjustment = 0, increment = 0;
  BOOL disabled = FALSE;
  // The increment is in 100 ns units; the common 15.625 ms when the system does not say.
  if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0) return 15625;
  return static_cast<uint32_t>(increment / 10);
}

}  // namespace

bool WaitOnTime(HANDLE object, uint32_t ms) {
  // A timer for each wait: the worker waits five times a second, and no handle outlives it.
  const TKernelHandle timer = NewHighResolutionTimer();
  LARGE_INTEGER due{};
  due.QuadPart = -static_cast<LONGLONG>(ms) * 10000;  // relative, in 100 ns units
  if (!timer || !SetWaitableTimer(timer.Get(), &due, 0, nullptr, nullptr, FALSE))
    return WaitForSingleObject(object, ms) == WAIT_OBJECT_0;
  const HANDLE handles[2] = {object, timer.Get()};
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0;
}

uint32_t WaitGrainUs() {
  static const uint32_t grain = NewHighResolutionTimer() ? 0 : ClockTickUs();
  return grain;
}

uint32_t PreciseTickCount() {
  static const uint64_t frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : 1;
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const auto counts = static_cast<uint64_t>(now.QuadPart);
  // Split, so that counts * 1000 cannot overflow however long the machine has run.
  return static_cast<uint32_t>(counts / frequency * 1000 + counts % frequency * 1000 / frequency);
}

}  // namespace plat::win32
