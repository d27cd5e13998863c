// Calls handed to the GUI thread from any thread, run there in the order they came.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "Platform.h"

namespace plat {

class TPostQueue {
 public:
  TPostQueue() = default;
  TPostQueue(const TPostQueue&) = delete;
  TPostQueue& operator=(const TPostQueue&) = delete;
  ~TPostQueue() {
    for (; FCount > 0; --FCount, FHead = (FHead + 1) % FRing.size())
      if (IPostedCall* call = FRing[FHead].Call) call->Discard();
  }

  void Push(std::function<void()> fn) { Add({std::move(fn), nullptr}); }
  void Push(IPostedCall& call) { Add({nullptr, &call}); }

  // Without the lock: a loop that wakes for a timer should not pay for one when nothing
  // was posted. A call pushed just after this look is followed by a wake-up of its own.
  bool Empty() const { return FSize.load(std::memory_order_acquire) == 0; }

  size_t Size() {
    std::lock_guard lock(FLock);
    return FCount;
  }

  // Runs the oldest call, outside the lock so that it may post again; false when none waits.
  bool RunOne() {
    TEntry entry;
    {
      std::lock_guard lock(FLock);
      if (FCount == 0) return false;
      entry = std::move(FRing[FHead]);
      FRing[FHead] = {};
      FHead = (FHead + 1) % FRing.size();
      FSize.store(--FCount, std::memory_order_release);
    }
    if (entry.Call) entry.Call->Run();
    else entry.Fn();
    return true;
  }

 private:
  struct TEntry {
    std::function<void()> Fn;
    IPostedCall* Call = nullptr;
  };

  // A ring that only grows: once it has room for what is usually queued, a hand-over costs no
  // allocation.
  void Add(TEntry entry) {
    std::lock_guard lock(FLock);
    if (FCount == FRing.size()) {
      std::vector<TEntry> larger(FRing.empty() ? 8 : 2 * FRing.size());
      for (size_t i = 0; i < FCount; ++i) larger[i] = std::move(FRing[(FHead + i) % FRing.size()]);
      FRing.swap(larger);
      FHead = 0;
    }
    FRing[(FHead + FCount) % FRing.size()] = std::move(entry);
    FSize.store(++FCount, std::memory_order_release);
  }

  std::mutex FLock;
  std::vector<TEntry> FRing;
  size_t FHead = 0, FCount = 0;
  std::atomic<size_t> FSize = 0;
};

}  // namespace plat
