#include "Threads.h"

#include "Forms.h"

namespace toolkit {

// The synchronised call, shared by the worker that waits for it and the GUI thread's queue,
// where it may still wait after the thread object is gone. While queued it holds itself, and
// lets go once it has run or the queue has discarded it.
struct TThread::TSyncCall final : plat::IPostedCall {
  std::function<void()> Method;
  std::unique_ptr<plat::IEvent> Done;
  std::mutex Lock;
  bool Cancelled = false;
  bool Ran = false;
  std::exception_ptr Error;
  std::shared_ptr<TSyncCall> Queued;

  void Run() override {
    const std::shared_ptr<TSyncCall> self = std::move(Queued);
    TApplication::Dispatch([this] {
      {
        std::lock_guard lock(Lock);
        if (Cancelled) return;
      }
      // The method's error belongs to the worker that asked for it.
      try {
        Method();
      } catch (...) {
        Error = std::current_exception();
      }
      {
        std::lock_guard lock(Lock);
        Ran = true;
      }
      Done->Set();
    });
  }
  void Discard() noexcept override { Queued.reset(); }
};

TThread::TThread(TCreateKey) : FSleep(plat::Platform().NewEvent(true, false)), FCall(std::make_shared<TSyncCall>()) {
  FCall->Done = plat::Platform().NewEvent(true, false);
}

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
  if (!FThread) return;
  Terminate();
  bool pending;
  {
    std::lock_guard lock(FLock);
    pending = FPending;
  }
  if (pending) {
    {
      std::lock_guard lock(FCall->Lock);
      FCall->Cancelled = true;
    }
    FCall->Done->Set();
  }
  FThread->Join();
  FThread.reset();
}

bool TThread::Synchronize(std::function<void()> method) {
  TSyncCall& call = *FCall;
  {
    std::lock_guard lock(FLock);
    if (FTerminated) return false;
    // The last call has run (or was cancelled, and the thread is ending): nothing else holds it.
    call.Method = std::move(method);
    call.Error = nullptr;
    call.Ran = false;
    call.Done->Reset();
    call.Queued = FCall;
    FPending = true;
  }
  plat::Platform().PostToGui(call);
  call.Done->Wait(plat::IEvent::Infinite);
  {
    std::lock_guard lock(FLock);
    FPending = false;
  }
  // The method stays until the next call: a cancelled one may still be running on the GUI thread.
  std::lock_guard lock(call.Lock);
  if (!call.Ran) return false;
  if (call.Error) std::rethrow_exception(std::exchange(call.Error, nullptr));
  return true;
}

void TThread::SleepFor(uint32_t ms) {
  if (ms == 0 || FTerminated) return;
  FSleep->Wait(ms);
}

}  // namespace toolkit
