// The loop as a connection beside the X connection needs it, driven by the test: descriptors
// polled as the test asks, and timers on a clock of its own.
#pragma once

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "x11/FdLoop.h"

namespace plat::x11 {

class TFakeLoop : public IFdLoop {
 public:
  uint32_t AddFdWatch(int fd, short events, std::function<void(short)> onReady) override {
    FWatches[++FNext] = {fd, events, std::move(onReady)};
    return FNext;
  }
  void SetFdWatchEvents(uint32_t id, short events) override { FWatches.at(id).Events = events; }
  void RemoveFdWatch(uint32_t id) override { FWatches.erase(id); }
  uint32_t SetTimer(uint32_t periodMs, std::function<void()> onTick) override {
    FTimers[++FNext] = {FNow + periodMs, std::move(onTick)};
    return FNext;
  }
  void KillTimer(uint32_t id) override { FTimers.erase(id); }
  void Post(std::function<void()> fn) override { FPosted.push_back(std::move(fn)); }

  // Runs whatever is ready now, until nothing is.
  void RunReady() {
    for (bool again = true; again;) {
      again = false;
      while (!FPosted.empty()) {
        auto fn = std::move(FPosted.front());
        FPosted.pop_front();
        fn();
        again = true;
      }
      for (auto it = FWatches.begin(); it != FWatches.end();) {
        const uint32_t id = it->first;
        pollfd p{it->second.Fd, it->second.Events, 0};
        ++it;
        if (p.events && poll(&p, 1, 0) > 0 && p.revents) {
          const auto onReady = FWatches.at(id).OnReady;
          onReady(p.revents);
          again = true;
          it = FWatches.upper_bound(id);
        }
      }
    }
  }
  void Advance(uint64_t ms) {
    FNow += ms;
    for (auto it = FTimers.begin(); it != FTimers.end();) {
      const auto [id, timer] = *it;
      ++it;
      if (timer.Due <= FNow) timer.OnTick();
    }
    RunReady();
  }
  size_t Timers() const { return FTimers.size(); }
  // Waits at most ms of real time for any watched descriptor, or one of `more`, to be ready.
  void Wait(int ms, const std::vector<int>& more = {}) {
    std::vector<pollfd> fds;
    for (const auto& [id, watch] : FWatches)
      if (watch.Events) fds.push_back({watch.Fd, watch.Events, 0});
    for (int fd : more) fds.push_back({fd, POLLIN, 0});
    poll(fds.data(), fds.size(), ms);
  }

 private:
  struct TWatch {
    int Fd;
    short Events;
    std::function<void(short)> OnReady;
  };
  struct TTimer {
    uint64_t Due;
    std::function<void()> OnTick;
  };
  std::map<uint32_t, TWatch> FWatches;
  std::map<uint32_t, TTimer> FTimers;
  std::deque<std::function<void()>> FPosted;
  uint64_t FNow = 0;
  uint32_t FNext = 0;
};

}  // namespace plat::x11
