#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace plat::posix {

// Periodic timers of one event loop, driven by the time the loop passes in. A late timer
// ticks once and then keeps to its period grid: missed ticks are dropped, never replayed.
class TTimerQueue {
 public:
  uint32_t Add(uint32_t periodMs, std::function<void()> onTick, uint64_t nowMs);
  void Remove(uint32_t id);
  // Ticks every timer due at nowMs once. Callbacks may add or remove timers (their own
  // included) and may run a nested loop that calls FireDue again.
  void FireDue(uint64_t nowMs);
  // Milliseconds until the nearest deadline (0 when overdue), or -1 without timers.
  int64_t TimeToNext(uint64_t nowMs) const;
  bool Empty() const { return FEntries.empty(); }

 private:
  struct TEntry {
    uint64_t PeriodMs;
    uint64_t DueMs;
    std::shared_ptr<std::function<void()>> OnTick;
  };
  std::map<uint32_t, TEntry> FEntries;
  uint32_t FNextId = 1;
};

}  // namespace plat::posix
