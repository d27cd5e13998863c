/*
 * Runs a worker's Execute on a platform thread and carries its calls over to the GUI thread.
 * Synchronize posts a shared call record and waits on its event, which is set by the posted
 * closure or by StopAndJoin. FLock guards which call is pending, while the record's own lock
 * guards its outcome.
 */
#include "Threads.h"

#include "Forms.h"

namespace toolkit {

// One synchronised call, shared by the worker that waits for it and the closure posted to
// the GUI thread, which may run after the thread object is gone.
struct TThread::TSyncCall {
  std::function<void()> Method;
  std::unique_ptr<plat::IEvent> Done;
  std::mutex Lock;
  bool Cancelled = false;
  bool Ran = false;
  std::exception_ptr Error;
};

TThread::TThread(TCreateKey) : FSleep(plat::Platform().NewEvent(true, false)) {}

TThread::~TThread() = default;

void TThread::TStopper::operator()(TThread* thread) const noexcept {
  thread->StopAndJoin();
  delete thread;
}

void TThread::Start() {
  FThread = plat::Platform().StartThread([this] { Execute(); });
  // A priority chosen before the thread existed was only stored, so it is applied now.
  if (FPriority != tpNormal) FThread->SetPriority(FPriority);
}

void TThread::SetPriority(TThreadPriority priority) {
  FPriority = priority;
  if (FThread) FThread->SetPriority(priority);
}

void TThread::Terminate() {
  // The flag goes up before the wake-ups, so a worker that wakes already sees it.
  FTerminated = true;
  FSleep->Set();
  Wake();
}

void TThread::StopAndJoin() noexcept {
  // Nothing to stop if StartThread threw and the owner is destroying the object.
  if (!FThread) return;
  Terminate();
  std::shared_ptr<TSyncCall> pending;
  {
    // FTerminated is already set here. A Synchronize that took FLock earlier has left its call in
    // FPending; a later one sees the flag and returns false, so none is left waiting.
    std::lock_guard lock(FLock);
    pending = FPending;
  }
  if (pending) {
    {
      std::lock_guard lock(pending->Lock);
      pending->Cancelled = true;
    }
    pending->Done->Set();
  }
  FThread->Join();
  FThread.reset();
}

bool TThread::Synchronize(std::function<void()> method) {
  auto call = std::make_shared<TSyncCall>();
  call->Method = std::move(method);
  call->Done = plat::Platform().NewEvent(true, false);
  {
    std::lock_guard lock(FLock);
    if (FTerminated) return false;
    FPending = call;
  }
  plat::Platform().PostToGui([call] {
    TApplication::Dispatch([&call] {
      {
        std::lock_guard lock(call->Lock);
        if (call->Cancelled) return;
      }
      // The method's error belongs to the worker that asked for it.
      try {
        call->Method();
      } catch (...) {
        call->Error = std::current_exception();
      }
      {
        std::lock_guard lock(call->Lock);
        call->Ran = true;
      }
      call->Done->Set();
    });
  });
  call->Done->Wait(plat::IEvent::Infinite);
  {
    std::lock_guard lock(FLock);
    FPending.reset();
  }
  std::lock_guard lock(call->Lock);
  // Done is also set on cancellation, so Ran tells the two wake-ups apart.
  if (!call->Ran) return false;
  if (call->Error) std::rethrow_exception(call->Error);
  return true;
}

void TThread::SleepFor(uint32_t ms) {
  if (ms == 0 || FTerminated) return;
  FSleep->Wait(ms);
}

}  // namespace toolkit
