#include "posix/TimerQueue.h"

#include <algorithm>
#include "TickPath.h"

namespace plat::posix {

namespace {

uint64_t GridTickAtOrAfter(uint64_t us) {
  return (us + TTimerQueue::GridUs - 1) / TTimerQueue::GridUs * TTimerQueue::GridUs;
}

uint64_t GridTickAtOrBefore(uint64_t us) { return us / TTimerQueue::GridUs * TTimerQueue::GridUs; }

}  // namespace

uint32_t TTimerQueue::Add(uint32_t periodMs, std::function<void()> onTick, uint64_t nowUs) {
  const uint64_t period = std::max<uint64_t>(uint64_t{periodMs} * 1000, MinimumPeriodUs);
  uint32_t id = FNextId++;
  while (id == 0 || FEntries.count(id)) id = FNextId++;
  FEntries[id] = TEntry{period, GridTickAtOrAfter(nowUs + period), std::move(onTick)};
  return id;
}

void TTimerQueue::Remove(uint32_t id) {
  auto it = FEntries.find(id);
  if (it == FEntries.end() || it->second.Removed) return;
  if (it->second.Running == 0) {
    FEntries.erase(it);
    return;
  }
  it->second.Removed = true;
  ++FRemovedRunning;
}

PG_TICK_PATH void TTimerQueue::Fire(std::map<uint32_t, TEntry>::iterator it) {
  // The map's nodes stay where they are while others come and go, so the callback is called
  // where it lies; a callback that removes its own timer only marks it.
  struct TRunning {
    TTimerQueue& Queue;
    std::map<uint32_t, TEntry>::iterator It;
    ~TRunning() {
      if (--It->second.Running == 0 && It->second.Removed) {
        --Queue.FRemovedRunning;
        Queue.FEntries.erase(It);
      }
    }
  } running{*this, it};
  ++it->second.Running;
  it->second.OnTick();
}

PG_TICK_PATH void TTimerQueue::FireDue(uint64_t nowUs) {
  std::vector<uint32_t> due;
  due.swap(FDue);
  due.clear();
  for (const auto& [id, entry] : FEntries)
    if (entry.DueUs <= nowUs && !entry.Removed) due.push_back(id);
  const uint64_t servedAt = GridTickAtOrBefore(nowUs);
  for (uint32_t id : due) {
    auto it = FEntries.find(id);
    // Removed, or already ticked by a nested loop, since the list was taken.
    if (it == FEntries.end() || it->second.Removed || it->second.DueUs > nowUs) continue;
    it->second.DueUs = GridTickAtOrAfter(servedAt + it->second.PeriodUs);
    Fire(it);
  }
  FDue.swap(due);
}

PG_TICK_PATH int64_t TTimerQueue::TimeToNext(uint64_t nowUs) const {
  int64_t best = -1;
  for (const auto& [id, entry] : FEntries) {
    if (entry.Removed) continue;
    const int64_t wait = entry.DueUs > nowUs ? static_cast<int64_t>(entry.DueUs - nowUs) : 0;
    if (best < 0 || wait < best) best = wait;
  }
  return best;
}

}  // namespace plat::posix
