// A guard for tests whose failure would be a hang.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the process with a message when the test stops making progress: a deadlock shows as a
// failure at the cycle where it happened, not as a test that never returns.
class TWatchdog {
 public:
  explicit TWatchdog(std::chrono::seconds limit) : FThread([this, limit] { Watch(limit); }) {}
  ~TWatchdog() {
    {
      std::lock_guard lock(FLock);
      FDone = true;
    }
    FChanged.notify_all();
    FThread.join();
  }
  void Progress(int cycle) {
    {
      std::lock_guard lock(FLock);
      FCycle = cycle;
      ++FSteps;
    }
    FChanged.notify_all();
  }

 private:
  void Watch(std::chrono::seconds limit) {
    std::unique_lock lock(FLock);
    while (!FDone) {
      const long seen = FSteps;
      if (!FChanged.wait_for(lock, limit, [&] { return FDone || FSteps != seen; })) {
        std::fprintf(stderr, "no progress for %lld s in cycle %d: deadlock\n", static_cast<long long>(limit.count()),
                     FCycle + 1);
        std::abort();
      }
    }
  }

  std::mutex FLock;
  std::condition_variable FChanged;
  bool FDone = false;
  int FCycle = -1;
  long FSteps = 0;
  std::thread FThread;  // last: starts once the fields it watches exist
};
