// Worker threads that hand work to the GUI thread.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "Platform.h"

using plat::TThreadPriority;
using plat::tpHigher;
using plat::tpHighest;
using plat::tpIdle;
using plat::tpLower;
using plat::tpLowest;
using plat::tpNormal;
using plat::tpTimeCritical;

// A thread running Execute. Destroying it terminates it, wakes it wherever it waits through
// this class, and joins it; a Synchronize still waiting for the GUI thread is cancelled,
// so the GUI thread never waits for a worker that waits for it.
class TThread {
 public:
  TThread();
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  TThreadPriority Priority() const { return FPriority; }
  void SetPriority(TThreadPriority priority);
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }

 protected:
  // Starts the thread; called once the derived object is complete.
  void Start();
  virtual void Execute() = 0;
  // Worker side: runs method on the GUI thread and waits until it has run. Returns false when
  // the call was cancelled because the thread is being destroyed. An exception from method
  // is raised again here.
  bool Synchronize(std::function<void()> method);
  // Worker side: waits up to ms, or until the thread is terminated.
  void SleepFor(uint32_t ms);
  // Called by the destructor of a derived class before its members go: stops and joins.
  void StopAndJoin();
  // Wakes waits of derived classes on termination.
  virtual void Wake() {}

 private:
  struct TSyncCall;

  std::unique_ptr<plat::IThread> FThread;
  std::unique_ptr<plat::IEvent> FSleep;
  std::atomic<bool> FTerminated{false};
  TThreadPriority FPriority = tpNormal;
  std::mutex FLock;
  std::shared_ptr<TSyncCall> FPending;
};
