#include "posix/TimerQueue.h"

#include <vector>

namespace plat::posix {

uint32_t TTimerQueue::Add(uint32_t periodMs, std::function<void()> onTick, uint64_t nowMs) {
  const uint64_t period = periodMs ? periodMs : 1;
  uint32_t id = FNextId++;
  while (id == 0 || FEntries.count(id)) id = FNextId++;
  FEntries[id] = TEntry{period, nowMs + period, std::make_shared<std::function<void()>>(std::move(onTick))};
  return id;
}

void TTimerQueue::Remove(uint32_t id) { FEntries.erase(id); }

void TTimerQueue::FireDue(uint64_t nowMs) {
  std::vector<uint32_t> due;
  for (const auto& [id, entry] : FEntries)
    if (entry.DueMs <= nowMs) due.push_back(id);
  for (uint32_t id : due) {
    auto it = FEntries.find(id);
    // Removed, or already ticked by a nested loop, since the list was taken.
    if (it == FEntries.end() || it->second.DueMs > nowMs) continue;
    TEntry& entry = it->second;
    entry.DueMs += entry.PeriodMs * ((nowMs - entry.DueMs) / entry.PeriodMs + 1);
    // Keeps the callback alive if it kills its own timer.
    const auto onTick = entry.OnTick;
    (*onTick)();
  }
}

int64_t TTimerQueue::TimeToNext(uint64_t nowMs) const {
  int64_t best = -1;
  for (const auto& [id, entry] : FEntries) {
    const int64_t wait = entry.DueMs > nowMs ? static_cast<int64_t>(entry.DueMs - nowMs) : 0;
    if (best < 0 || wait < best) best = wait;
  }
  return best;
}

}  // namespace plat::posix
