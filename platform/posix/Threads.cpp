#include "posix/Threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace plat::posix {

namespace {

class TPosixThread : public IThread {
 public:
  explicit TPosixThread(std::function<void()> body) {
    FThread = std::thread([this, body = std::move(body)] {
      {
        std::lock_guard lock(FMutex);
        FTid = ::gettid();
      }
      FStarted.notify_all();
      body();
    });
  }
  ~TPosixThread() override { Join(); }

  void SetPriority(TThreadPriority priority) override {
    // Priorities are per kernel task: wait until the thread has told us its id.
    pid_t tid;
    {
      std::unique_lock lock(FMutex);
      FStarted.wait(lock, [this] { return FTid != 0; });
      tid = FTid;
    }
    sched_param param{};
    if (priority == tpIdle) {
      sched_setscheduler(tid, SCHED_IDLE, &param);
      return;
    }
    // Leaving SCHED_IDLE first, or the nice value has no effect.
    if (sched_getscheduler(tid) == SCHED_IDLE) sched_setscheduler(tid, SCHED_OTHER, &param);
    // Raising priority needs privileges; without them the thread stays at normal.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceOf(priority)) != 0 && NiceOf(priority) < 0)
      setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 0);
  }

  void Join() override {
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  }

 private:
  std::mutex FMutex;
  std::condition_variable FStarted;
  pid_t FTid = 0;
  std::thread FThread;  // last: starts after the fields it uses exist
};

class TPosixEvent : public IEvent {
 public:
  TPosixEvent(bool manualReset, bool initialState) : FManualReset(manualReset), FSignalled(initialState) {}

  void Set() override {
    {
      std::lock_guard lock(FMutex);
      FSignalled = true;
    }
    if (FManualReset)
      FChanged.notify_all();
    else
      FChanged.notify_one();
  }

  void Reset() override {
    std::lock_guard lock(FMutex);
    FSignalled = false;
  }

  bool Wait(uint32_t timeoutMs) override {
    std::unique_lock lock(FMutex);
    const auto signalled = [this] { return FSignalled; };
    if (timeoutMs == Infinite) {
      FChanged.wait(lock, signalled);
    } else {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      if (!FChanged.wait_until(lock, deadline, signalled)) return false;
    }
    if (!FManualReset) FSignalled = false;
    return true;
  }

 private:
  const bool FManualReset;
  bool FSignalled;
  std::mutex FMutex;
  std::condition_variable FChanged;
};

}  // namespace

int NiceOf(TThreadPriority priority) {
  switch (priority) {
    case tpLowest: return 10;
    case tpLower: return 5;
    case tpHigher: return -5;
    case tpHighest: return -10;
    case tpTimeCritical: return -20;
    default: return 0;
  }
}

std::unique_ptr<IThread> StartThread(std::function<void()> body) {
  return std::make_unique<TPosixThread>(std::move(body));
}

std::unique_ptr<IEvent> NewEvent(bool manualReset, bool initialState) {
  return std::make_unique<TPosixEvent>(manualReset, initialState);
}

}  // namespace plat::posix
