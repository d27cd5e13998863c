// A timer whose ticks come from a worker thread of a chosen priority, so that the time
// between ticks carries how busy the processor is. Ticks run on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Classes.h"
#include "Threads.h"

using toolkit::TComponent;
using toolkit::TNotifyEvent;
using toolkit::TThread;
using toolkit::TThreadPriority;
using toolkit::tpNormal;

class TThreadedTimer;

class TTimerThread : public TThread {
 public:
  TTimerThread(TCreateKey key, TThreadedTimer& owner);

  void SetInterval(uint32_t ms) { FInterval.store(ms); }
  // Cooperative pause: the worker finishes its sleep, then waits here before asking for a tick.
  void Pause() { FGate->Reset(); }
  void Resume() { FGate->Set(); }

 protected:
  void Execute() override;
  void Wake() override { FGate->Set(); }

 private:
  void SyncTick();

  TThreadedTimer& FOwner;
  std::atomic<uint32_t> FInterval{0};
  std::unique_ptr<plat::IEvent> FGate;
};

class TThreadedTimer : public TComponent {
 public:
  explicit TThreadedTimer(TComponent* owner);
  ~TThreadedTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  uint16_t Interval() const { return FInterval; }
  void SetInterval(uint16_t value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent handler);
  TThreadPriority ThreadPriority() const { return FPriority; }
  void SetThreadPriority(TThreadPriority value);

 protected:
  // Runs on the GUI thread once per tick.
  virtual void DoTick();

 private:
  friend class TTimerThread;
  void UpdateWorker();

  bool FEnabled = true;
  uint16_t FInterval = 1000;
  TNotifyEvent FOnTimer;
  TThread::TPtr<TTimerThread> FWorker;
  TThreadPriority FPriority = tpNormal;
  bool FSuspended = false;
};
