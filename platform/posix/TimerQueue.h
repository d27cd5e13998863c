#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace plat::posix {

// Periodic timers of one event loop, driven by the time the loop passes in (microseconds of
// a monotonic clock). Like message timers on the system clock tick, a timer falls due once
// its period (at least 10 ms) has passed and fires on the next tick of a 64 Hz grid that all
// timers share, so the loop wakes at most 64 times a second however short the periods are.
// A late timer ticks once and counts its next period from the grid tick it was served on:
// missed ticks are dropped, never replayed, and periods that are whole grid ticks never drift.
class TTimerQueue {
 public:
  static constexpr uint64_t GridUs = 15625;
  static constexpr uint64_t MinimumPeriodUs = 10000;

  uint32_t Add(uint32_t periodMs, std::function<void()> onTick, uint64_t nowUs);
  void Remove(uint32_t id);
  // Ticks every timer due at nowUs once. Callbacks may add or remove timers (their own
  // included) and may run a nested loop that calls FireDue again.
  void FireDue(uint64_t nowUs);
  // Microseconds until the nearest deadline (0 when overdue), or -1 without timers.
  int64_t TimeToNext(uint64_t nowUs) const;
  bool Empty() const { return FEntries.size() == FRemovedRunning; }

 private:
  struct TEntry {
    uint64_t PeriodUs;
    uint64_t DueUs;  // always a grid tick
    std::function<void()> OnTick;
    // Ticks of this timer now running (two where a tick runs a nested loop), and whether one
    // of them removed it: the entry, whose callback is running, goes when the last returns.
    int Running = 0;
    bool Removed = false;
  };
  void Fire(std::map<uint32_t, TEntry>::iterator it);
  std::map<uint32_t, TEntry> FEntries;
  uint32_t FNextId = 1;
  // Entries removed while their tick runs, still in FEntries until it returns.
  size_t FRemovedRunning = 0;
  // Kept between ticks so that a tick does not allocate; a nested FireDue takes its own.
  std::vector<uint32_t> FDue;
};

}  // namespace plat::posix
