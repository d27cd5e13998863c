/*
 * Runs a body on a new thread and provides waitable events. The thread attaches its priority hook
 * before the body; a priority asked for earlier is parked and applied then. An event's flag stays
 * up until Reset or, without manual reset, until one wait takes it.
 */
#include "posix/StdThreads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace plat {

namespace {

class TStdThread : public IThread {
 public:
  TStdThread(std::function<void()> body, std::unique_ptr<IPriorityHook> priority) : FPriority(std::move(priority)) {
    FThread = std::thread([this, body = std::move(body)] {
      {
        std::lock_guard lock(FMutex);
        FPriority->Attach();
        FAttached = true;
        // Asked for before the thread could take it: it takes it itself, before its work.
        if (FWanted) FPriority->Apply(*FWanted);
      }
      body();
    });
  }
  ~TStdThread() override { Join(); }

  // The caller does not wait for a thread that has not started yet.
  void SetPriority(TThreadPriority priority) override {
    // The lock orders this against the start-up block: either the thread finds the parked value,
    // or Attach is done and Apply can run here. Of several early calls the last wins.
    std::lock_guard lock(FMutex);
    if (FAttached) FPriority->Apply(priority);
    else FWanted = priority;
  }

  void Join() override {
    // A second call finds nothing to join; a call from the body returns at once, as a thread
    // cannot wait for itself.
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  }

 private:
  std::unique_ptr<IPriorityHook> FPriority;
  std::mutex FMutex;
  bool FAttached = false;
  std::optional<TThreadPriority> FWanted;
  std::thread FThread;  // last: starts after the fields it uses exist
};

class TStdEvent : public IEvent {
 public:
  TStdEvent(bool manualReset, bool initialState) : FManualReset(manualReset), FSignalled(initialState) {}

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
      // A fixed deadline keeps spurious wake-ups from stretching the wait; a timeout of 0 just
      // tests the flag.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      if (!FChanged.wait_until(lock, deadline, signalled)) return false;
    }
    // Cleared under the same lock, so one Set lets one waiter through; two Sets before a wait
    // count as one.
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

std::unique_ptr<IThread> StartStdThread(std::function<void()> body, std::unique_ptr<IPriorityHook> priority) {
  return std::make_unique<TStdThread>(std::move(body), std::move(priority));
}

std::unique_ptr<IEvent> NewStdEvent(bool manualReset, bool initialState) {
  return std::make_unique<TStdEvent>(manualReset, initialState);
}

}  // namespace plat
