#include "ThdTimer.h"

#include "Forms.h"

using toolkit::TApplication;

TTimerThread::TTimerThread(TCreateKey key, TThreadedTimer& owner)
    : TThread(key), FOwner(owner), FGate(plat::Platform().NewEvent(true, true)) {}

void TTimerThread::Execute() {
  // The worker is made before it is given its interval, so its first sleep is the empty one
  // and the first tick comes as soon as the GUI thread serves it, however late the platform
  // starts the thread (the X11 one starts those of a form being made with its loop).
  for (bool first = true; !Terminated(); first = false) {
    if (!first) SleepFor(FInterval.load());
    FGate->Wait(plat::IEvent::Infinite);
    if (Terminated()) break;
    Synchronize([this] { SyncTick(); });
  }
}

void TTimerThread::SyncTick() {
  // A handler's error is reported like any other handler's, and the ticks go on.
  TApplication::Dispatch([this] { FOwner.DoTick(); });
}

TThreadedTimer::TThreadedTimer(TComponent* owner) : TComponent(owner) {
  // The worker starts before it is given the interval: its first tick comes at once.
  FWorker = TThread::Create<TTimerThread>(*this);
  FWorker->SetInterval(FInterval);
  FWorker->SetPriority(FPriority);
}

TThreadedTimer::~TThreadedTimer() {
  FEnabled = false;
  UpdateWorker();
  // Joins the worker: a tick it had already handed over is cancelled, never run.
  FWorker.reset();
}

void TThreadedTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateWorker();
}

void TThreadedTimer::SetInterval(uint16_t value) {
  if (value == FInterval) return;
  FInterval = value;
  FWorker->SetInterval(value);
  UpdateWorker();
}

void TThreadedTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateWorker();
}

void TThreadedTimer::SetThreadPriority(TThreadPriority value) {
  if (value == FPriority) return;
  FPriority = value;
  FWorker->SetPriority(value);
  UpdateWorker();
}

void TThreadedTimer::DoTick() {
  if (FOnTimer) FOnTimer(this);
}

void TThreadedTimer::UpdateWorker() {
  if (!FSuspended) {
    FWorker->Pause();
    FSuspended = true;
  }
  if (FInterval != 0 && FEnabled && FOnTimer) {
    FWorker->Resume();
    FSuspended = false;
  }
}
