#include "x11/Loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <stdexcept>
#include <vector>

#include "posix/Clock.h"
#include "TickPath.h"

namespace plat::x11 {

namespace {

Time InputTime(const XEvent& event) {
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease: return event.xbutton.time;
    case MotionNotify: return event.xmotion.time;
    case KeyPress:
    case KeyRelease: return event.xkey.time;
    default: return CurrentTime;
  }
}

}  // namespace

TLoop::TLoop(TDisplay& display) : FDisplay(display), FWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!FWake.Valid()) throw std::runtime_error("cannot create the loop's wake-up descriptor");
  FXEntry = FWaitSet.Add(ConnectionNumber(display.Get()), POLLIN);
  FWakeEntry = FWaitSet.Add(FWake.Get(), POLLIN);
  FReady.reserve(8);
}

void TLoop::Register(::Window window, IEventSink* sink) { FSinks[window] = sink; }

void TLoop::Unregister(::Window window) { FSinks.erase(window); }

PG_TICK_PATH void TLoop::Run() {
  // RunUntil's test of done() would be one more call through a std::function on every tick.
  while (!FQuit) {
    ProcessPending();
    if (FQuit) break;
    Wait();
  }
}

void TLoop::RunUntil(const std::function<bool()>& done) {
  while (!FQuit && !done()) {
    ProcessPending();
    if (FQuit || done()) break;
    Wait();
  }
}

void TLoop::Quit() {
  FQuit = true;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(FWake.Get(), &one, sizeof one);
}

void TLoop::Post(std::function<void()> fn) {
  FPosted.Push(std::move(fn));
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(FWake.Get(), &one, sizeof one);
}

void TLoop::Post(IPostedCall& call) {
  FPosted.Push(call);
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(FWake.Get(), &one, sizeof one);
}

uint32_t TLoop::SetTimer(uint32_t periodMs, std::function<void()> onTick) {
  return FTimers.Add(periodMs, std::move(onTick), posix::MonotonicUs());
}

void TLoop::KillTimer(uint32_t id) { FTimers.Remove(id); }

void TLoop::Watch(int fd, std::function<void()> onReadable) {
  if (FWatchEntry) FWaitSet.Remove(FWatchEntry);
  FWatchEntry = FWaitSet.Add(fd, POLLIN);
  FOnWatchReadable = std::move(onReadable);
}

uint32_t TLoop::AddFdWatch(int fd, short events, std::function<void(short revents)> onReady) {
  const uint32_t id = FWaitSet.Add(fd, events);
  FFdWatches.push_back({id, std::move(onReady)});
  return id;
}

void TLoop::SetFdWatchEvents(uint32_t id, short events) { FWaitSet.SetEvents(id, events); }

void TLoop::RemoveFdWatch(uint32_t id) {
  for (auto it = FFdWatches.begin(); it != FFdWatches.end(); ++it)
    if (it->Id == id) {
      FFdWatches.erase(it);
      FWaitSet.Remove(id);
      return;
    }
}

void TLoop::HandleFdWatches(const posix::TWaitSet::TReady& ready) {
  for (const auto& [id, revents] : ready)
    for (const TFdWatch& watch : FFdWatches)
      if (watch.Id == id) {
        // A copy: the callback may remove its own watch.
        const std::function<void(short)> onReady = watch.OnReady;
        onReady(revents);
        break;
      }
}

PG_TICK_PATH void TLoop::ProcessPending() {
  RunPosted();
  FTickUs = FWokeAtUs ? std::exchange(FWokeAtUs, 0) : posix::MonotonicUs();
  FTimers.FireDue(FTickUs);
  DispatchXEvents();
  if (FIdleRequested) RunIdle();
}

PG_TICK_PATH void TLoop::RunPosted() {
  if (FPosted.Empty()) return;
  // One at a time, so that a closure that opens a modal loop leaves the rest in order
  // for that loop; only those already queued, so a closure that posts cannot starve X.
  for (size_t count = FPosted.Size(); count > 0 && FPosted.RunOne(); --count) {
  }
}

PG_TICK_PATH void TLoop::DispatchXEvents() {
  ::Display* dpy = FDisplay.Get();
  // A timer tick with a quiet connection must not cost a read that can only fail, nor a
  // call into Xlib that takes its lock: events that Xlib took in during a round trip are
  // already in its queue. Only this thread uses the display, so its length can be read bare.
  if (!FXReadable && QLength(dpy) == 0) return;
  int mode = FXReadable ? QueuedAfterReading : QueuedAlready;
  FXReadable = false;
  while (XEventsQueued(dpy, mode) > 0) {
    mode = QueuedAlready;
    XEvent event;
    XNextEvent(dpy, &event);
    if (const Time time = InputTime(event); time != CurrentTime) FLastEventTime = time;
    auto it = FSinks.find(event.xany.window);
    if (it != FSinks.end()) it->second->HandleEvent(event);
  }
}

void TLoop::RunIdle() {
  FIdleRequested = false;
  // A sink may go away while another one paints (a modal box inside Paint). The list is a
  // member so that a tick does not allocate; a nested loop (that modal box) takes its own.
  std::vector<::Window> windows;
  windows.swap(FIdleWindows);
  windows.clear();
  for (const auto& [window, sink] : FSinks) windows.push_back(window);
  for (::Window window : windows) {
    auto it = FSinks.find(window);
    if (it != FSinks.end()) it->second->Idle();
  }
  FIdleWindows.swap(windows);
}

PG_TICK_PATH void TLoop::Wait() {
  // What was asked of the server in the turn that ends here may have changed by the next one.
  ++FTurns;
  ::Display* dpy = FDisplay.Get();
  // XFlush also tries to read the socket; a tick that sent nothing need not pay for that.
  const unsigned long next = NextRequest(dpy);
  if (next != FFlushedBefore) {
    XFlush(dpy);
    FFlushedBefore = next;
  }
  if (QLength(dpy) > 0) return;
  // Rounded up: waking before the grid tick would only mean waking again.
  const uint64_t nowUs = posix::MonotonicUs();
  const int64_t dueUs = FTimers.TimeToNext(nowUs);
  const int64_t dueMs = (dueUs + 999) / 1000;
  const int timeout = dueUs < 0 ? -1 : dueMs > 60000 ? 60000 : static_cast<int>(dueMs);
  FReady.clear();
  const int woken = FWaitSet.Wait(timeout, FReady);
  if (woken < 0) {  // EINTR: just go round again
    FXReadable = true;
    return;
  }
  // A timeout never ends early: the timers due by its end are due now. Anything else woke the
  // loop at a moment only the clock knows.
  if (woken == 0 && timeout > 0) FWokeAtUs = nowUs + static_cast<uint64_t>(timeout) * 1000;
  bool watchReadable = false, others = false;
  for (const auto& [id, revents] : FReady) {
    if (id == FXEntry) {
      FXReadable = true;
    } else if (id == FWakeEntry) {
      if (revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = read(FWake.Get(), &count, sizeof count);
      }
    } else if (id == FWatchEntry) {
      watchReadable = (revents & POLLIN) != 0;
    } else {
      others = true;
    }
  }
  if (!watchReadable && !others) return;
  // What runs now may open a loop of its own, which waits into FReady again.
  posix::TWaitSet::TReady ready;
  ready.swap(FReady);
  if (watchReadable) FOnWatchReadable();
  if (others) HandleFdWatches(ready);
  // Its room kept for the next wait, which then needs no allocation.
  ready.clear();
  if (ready.capacity() > FReady.capacity()) FReady.swap(ready);
}

}  // namespace plat::x11
