// Calls handed to the GUI thread from any thread, run there in the order they came.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace plat {

class TPostQueue {
 public:
  void Push(std::function<void()> fn) {
    std::lock_guard lock(FLock);
    FCalls.push_back(std::move(fn));
    FCount.store(FCalls.size(), std::memory_order_release);
  }

  // Without the lock: a loop that wakes for a timer should not pay for one when nothing
  // was posted. A call pushed just after this look is followed by a wake-up of its own.
  bool Empty() const { return FCount.load(std::memory_order_acquire) == 0; }

  size_t Size() {
    std::lock_guard lock(FLock);
    return FCalls.size();
  }

  // Runs the oldest call, outside the lock so that it may post again; false when none waits.
  bool RunOne() {
    std::function<void()> fn;
    {
      std::lock_guard lock(FLock);
      if (FCalls.empty()) return false;
      fn = std::move(FCalls.front());
      FCalls.pop_front();
      FCount.store(FCalls.size(), std::memory_order_release);
    }
    fn();
    return true;
  }

 private:
  std::mutex FLock;
  std::deque<std::function<void()>> FCalls;
  std::atomic<size_t> FCount = 0;
};

}  // namespace plat
