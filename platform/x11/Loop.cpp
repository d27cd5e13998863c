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
  FPollFds = {{ConnectionNumber(display.Get()), POLLIN, 0}, {FWake.Get(), POLLIN, 0}, {-1, POLLIN, 0}};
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
  FPollFds[2].fd = fd;
  FOnWatchReadable = std::move(onReadable);
}

uint32_t TLoop::AddFdWatch(int fd, short events, std::function<void(short revents)> onReady) {
  const uint32_t id = FNextFdWatch++;
  FFdWatches.push_back({id, fd, std::move(onReady)});
  FPollFds.push_back({events ? fd : -1, events, 0});
  return id;
}

void TLoop::SetFdWatchEvents(uint32_t id, short events) {
  for (size_t i = 0; i < FFdWatches.size(); ++i)
    if (FFdWatches[i].Id == id) {
      // A negative descriptor is skipped by poll, hang-ups included.
      FPollFds[i + 3].fd = events ? FFdWatches[i].Fd : -1;
      FPollFds[i + 3].events = events;
    }
}

void TLoop::RemoveFdWatch(uint32_t id) {
  for (size_t i = 0; i < FFdWatches.size(); ++i)
    if (FFdWatches[i].Id == id) {
      FFdWatches.erase(FFdWatches.begin() + static_cast<std::ptrdiff_t>(i));
      FPollFds.erase(FPollFds.begin() + static_cast<std::ptrdiff_t>(i + 3));
      return;
    }
}

void TLoop::HandleFdWatches() {
  FReady.clear();
  for (size_t i = 3; i < FPollFds.size(); ++i)
    if (FPollFds[i].fd >= 0 && FPollFds[i].revents) FReady.emplace_back(FFdWatches[i - 3].Id, FPollFds[i].revents);
  for (const auto& [id, revents] : FReady)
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
  pollfd* fds = FPollFds.data();
  const int ready = poll(fds, FPollFds.size(), timeout);
  if (ready < 0) {  // EINTR: just go round again
    FXReadable = true;
    return;
  }
  // A timeout never ends early: the timers due by its end are due now. Anything else woke the
  // loop at a moment only the clock knows.
  if (ready == 0 && timeout > 0) FWokeAtUs = nowUs + static_cast<uint64_t>(timeout) * 1000;
  if (fds[0].revents) FXReadable = true;
  if (fds[1].revents & POLLIN) {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = read(FWake.Get(), &count, sizeof count);
  }
  if (fds[2].revents & POLLIN) FOnWatchReadable();
  if (FPollFds.size() > 3) HandleFdWatches();
}

}  // namespace plat::x11
