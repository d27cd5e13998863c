#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <poll.h>

#include "PostQueue.h"
#include "posix/Fd.h"
#include "posix/TimerQueue.h"
#include "posix/WaitSet.h"
#include "x11/Display.h"
#include "x11/FdLoop.h"

namespace plat::x11 {

// A window of ours that takes its X events from the loop.
class IEventSink {
 public:
  virtual ~IEventSink() = default;
  virtual void HandleEvent(XEvent& event) = 0;
  // After each batch of events: where invalidated areas are painted, once.
  virtual void Idle() {}
};

// The GUI thread's loop: X events, posted closures and timers, waiting on the X connection
// and an eventfd that other threads write to wake it. Timers keep to the 64 Hz
// grid of TTimerQueue, so a quiet gauge wakes only on that grid's ticks.
class TLoop final : public IFdLoop {
 public:
  explicit TLoop(TDisplay& display);

  void Register(::Window window, IEventSink* sink);
  void Unregister(::Window window);

  // Until Quit.
  void Run();
  // A nested loop for a modal window: until done() or Quit.
  void RunUntil(const std::function<bool()>& done);
  // Any thread.
  void Quit();
  // A window has something to paint: its Idle runs after the events and timers now due.
  void RequestIdle() { FIdleRequested = true; }
  bool QuitRequested() const { return FQuit; }
  // Any thread.
  void Post(std::function<void()> fn) override;
  void Post(IPostedCall& call);

  uint32_t SetTimer(uint32_t periodMs, std::function<void()> onTick) override;
  void KillTimer(uint32_t id) override;

  // One more descriptor to wait on: onReadable runs on the GUI thread when it is readable.
  void Watch(int fd, std::function<void()> onReadable);
  // Descriptors that want more than reading, or that come and go (the D-Bus connections):
  // onReady gets poll's revents. Events 0 leaves the descriptor out of the wait for now.
  uint32_t AddFdWatch(int fd, short events, std::function<void(short revents)> onReady) override;
  void SetFdWatchEvents(uint32_t id, short events) override;
  void RemoveFdWatch(uint32_t id) override;
  // The server time of the last input event dispatched: what a grab in answer to it must carry.
  Time LastEventTime() const { return FLastEventTime; }
  // The monotonic time of the tick being served, in microseconds (0 before the first): what
  // the tick needs of the clock without reading it again.
  uint64_t TickUs() const { return FTickUs; }
  // How often the loop has waited: what was asked of the server within one turn (at start, all
  // of the form's creation) need not be asked again in it.
  uint64_t Turns() const { return FTurns; }

  // While a modal dialog runs, the main window takes no input.
  bool Modal() const { return FModalDepth > 0; }
  class TModalScope {
   public:
    explicit TModalScope(TLoop& loop) : FLoop(loop) { ++FLoop.FModalDepth; }
    ~TModalScope() { --FLoop.FModalDepth; }
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;

   private:
    TLoop& FLoop;
  };

 private:
  void ProcessPending();
  void RunPosted();
  void DispatchXEvents();
  void RunIdle();
  void Wait();
  void HandleFdWatches(const posix::TWaitSet::TReady& ready);
  struct TFdWatch {
    uint32_t Id;
    std::function<void(short)> OnReady;
  };

  TDisplay& FDisplay;
  posix::TFd FWake;
  posix::TTimerQueue FTimers;
  std::map<::Window, IEventSink*> FSinks;
  std::atomic<bool> FQuit = false;
  // Set when poll saw the X connection readable: only then is the socket worth a read.
  bool FXReadable = true;
  // The request number that was next when the output was last flushed.
  unsigned long FFlushedBefore = 0;
  // A quiet wait slept at least its whole timeout: its end is known without reading the clock.
  uint64_t FWokeAtUs = 0;
  uint64_t FTickUs = 0;
  uint64_t FTurns = 0;
  int FModalDepth = 0;
  Time FLastEventTime = CurrentTime;
  TPostQueue FPosted;
  std::vector<::Window> FIdleWindows;
  // Set by RequestIdle, so that a tick that invalidated nothing does not visit every window.
  bool FIdleRequested = false;
  std::function<void()> FOnWatchReadable;
  // What the loop waits on: the X connection, the wake-up eventfd, Watch's descriptor and
  // FFdWatches, whose ids are the set's own.
  posix::TWaitSet FWaitSet;
  uint32_t FXEntry = 0, FWakeEntry = 0, FWatchEntry = 0;
  std::vector<TFdWatch> FFdWatches;
  // The entries found ready, taken before any of them runs, as each may add or remove some.
  posix::TWaitSet::TReady FReady;
};

}  // namespace plat::x11
