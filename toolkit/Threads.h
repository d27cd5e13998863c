// Worker threads that hand work to the GUI thread.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "Platform.h"

namespace toolkit {

using plat::TThreadPriority;
using plat::tpHigher;
using plat::tpHighest;
using plat::tpIdle;
using plat::tpLower;
using plat::tpLowest;
using plat::tpNormal;
using plat::tpTimeCritical;

// A thread running Execute. A thread is made only by Create, which starts it once the derived
// object is complete, and is owned only through TThread::TPtr, which terminates it, wakes it
// wherever it waits through this class and joins it before any part of it is destroyed. A
// Synchronize still waiting for the GUI thread is cancelled then, so the GUI thread never
// waits for a worker that waits for it.
class TThread {
 protected:
  // Only Create can make one, so no thread can be built outside an owning TPtr.
  class TCreateKey {
    friend class TThread;
    TCreateKey() = default;
  };

 public:
  struct TStopper {
    void operator()(TThread* thread) const noexcept;
  };
  template <class T>
  using TPtr = std::unique_ptr<T, TStopper>;

  template <class T, class... TArgs>
  static TPtr<T> Create(TArgs&&... args) {
    TPtr<T> thread(new T(TCreateKey{}, std::forward<TArgs>(args)...));
    thread->Start();
    return thread;
  }

  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  TThreadPriority Priority() const { return FPriority; }
  void SetPriority(TThreadPriority priority);
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }

 protected:
  explicit TThread(TCreateKey);
  // Runs only once the thread has been stopped and joined.
  virtual ~TThread();

  virtual void Execute() = 0;
  // Worker side: runs method on the GUI thread and waits until it has run. Returns false when
  // the call was cancelled because the thread is being destroyed. An exception from method
  // is raised again here.
  bool Synchronize(std::function<void()> method);
  // Worker side: waits up to ms, or until the thread is terminated.
  void SleepFor(uint32_t ms);
  // Wakes waits of derived classes on termination.
  virtual void Wake() {}

 private:
  struct TSyncCall;

  void Start();
  void StopAndJoin() noexcept;

  std::unique_ptr<plat::IThread> FThread;
  std::unique_ptr<plat::IEvent> FSleep;
  std::atomic<bool> FTerminated{false};
  TThreadPriority FPriority = tpNormal;
  std::mutex FLock;
  // The thread's one hand-over, made with the thread and used again for every call.
  std::shared_ptr<TSyncCall> FCall;
  bool FPending = false;
};

}  // namespace toolkit
