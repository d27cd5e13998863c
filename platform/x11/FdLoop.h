#pragma once

#include <cstdint>
#include <functional>

namespace plat::x11 {

// What a connection beside the X connection asks of the GUI loop: its descriptor in the
// loop's poll, timers, and calls run from the loop later. TLoop gives it; tests give their own.
class IFdLoop {
 public:
  virtual ~IFdLoop() = default;
  // onReady gets poll's revents; events 0 leaves the descriptor out of the wait for now.
  virtual uint32_t AddFdWatch(int fd, short events, std::function<void(short revents)> onReady) = 0;
  virtual void SetFdWatchEvents(uint32_t id, short events) = 0;
  virtual void RemoveFdWatch(uint32_t id) = 0;
  virtual uint32_t SetTimer(uint32_t periodMs, std::function<void()> onTick) = 0;
  virtual void KillTimer(uint32_t id) = 0;
  // Any thread.
  virtual void Post(std::function<void()> fn) = 0;
};

}  // namespace plat::x11
