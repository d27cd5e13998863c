// Calls handed to the GUI thread from any thread, run there in the order they came.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace plat {

class TPostQueue {
 public:
  void Push(std::function<void()> fn) {
    std::lock_guard lock(FLock);
    FCalls.push_back(std::move(fn));
  }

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
    }
    fn();
    return true;
  }

 private:
  std::mutex FLock;
  std::deque<std::function<void()>> FCalls;
};

}  // namespace plat
