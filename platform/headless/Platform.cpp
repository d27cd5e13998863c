/*
 * Simulates a desktop with no display: time is a virtual millisecond count, input arrives as
 * method calls, and what the window presents lands in a frame in memory. Input calls hand an event
 * to the window's handler and then flush the pending paint. Advance carries time forward, running
 * posted calls, worker time-outs and timers one by one in a fixed order. Worker threads are real
 * and share FSched, FSchedCv, the waiter list and the FRunning count with the GUI thread, which
 * lets them come to rest before it goes on.
 */
#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>

#include "HeadlessPlatform.h"
#include "Png.h"

namespace plat::headless {

namespace {

// Stays zero on the GUI thread. Workers get 1, 2, 3 in creation order; Set uses it to tell who is
// calling, Advance to break ties.
thread_local uint64_t GThreadNumber = 0;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day falls at the end. 1970-01-01 becomes year
  // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // Rounds towards minus infinity, so that doe stays within 0 to 146096 for days before the era
  // too.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted with the March-based year before, so they get the one back.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

// Workers run for real, but only between waits: the platform waits until every worker is
// blocked in one of its events before it moves virtual time, so each run is the same.
class THeadlessPlatform::TThreadImpl : public plat::IThread {
 public:
  TThreadImpl(THeadlessPlatform& platform, std::function<void()> body) : FPlatform(platform) {
    {
      std::lock_guard lock(platform.FSched);
      // Counted before the thread exists: otherwise StartThread could see zero running and return
      // before the body had begun.
      ++platform.FRunning;
    }
    FThread = std::thread([&platform, body = std::move(body), number = ++platform.FThreadCount] {
      GThreadNumber = number;
      body();
      std::lock_guard lock(platform.FSched);
      --platform.FRunning;
      platform.FSchedCv.notify_all();
    });
  }
  // Blocks until the body returns, so a worker still waiting on an event must be told to end
  // first.
  ~TThreadImpl() override { Join(); }
  void SetPriority(plat::TThreadPriority priority) override { FPlatform.FLastPriority = priority; }
  void Join() override {
    if (FThread.joinable()) FThread.join();
  }

 private:
  THeadlessPlatform& FPlatform;
  std::thread FThread;
};

// All events share the platform's one mutex and condition variable. Whoever ends a wait, Set or
// Advance, marks the waiter, takes it off the list and counts its thread as running, all under the
// same lock.
class THeadlessPlatform::TEventImpl : public plat::IEvent {
 public:
  TEventImpl(THeadlessPlatform& platform, bool manualReset, bool initial)
      : FPlatform(platform), FManual(manualReset), FSet(initial) {}

  void Set() override {
    std::unique_lock lock(FPlatform.FSched);
    bool woke = false;
    for (auto it = FPlatform.FWaiters.begin(); it != FPlatform.FWaiters.end();) {
      // An auto-reset event releases just the waiter that has waited longest; a manual one
      // releases all of its own.
      if ((*it)->Event != this || (woke && !FManual)) {
        ++it;
        continue;
      }
      (*it)->Woken = true;
      // Raised here and not by the woken thread, which may not be scheduled yet; the wait below
      // would otherwise see zero too early.
      ++FPlatform.FRunning;
      it = FPlatform.FWaiters.erase(it);
      woke = true;
    }
    // An auto-reset event that released a waiter is used up and stays unset.
    if (FManual || !woke) FSet = true;
    FPlatform.FSchedCv.notify_all();
    // The GUI thread goes on only once the workers it woke wait again, so that nothing it
    // does next races with them.
    if (GThreadNumber == 0) FPlatform.FSchedCv.wait(lock, [this] { return FPlatform.FRunning == 0; });
  }

  void Reset() override {
    std::lock_guard lock(FPlatform.FSched);
    FSet = false;
  }

  bool Wait(uint32_t timeoutMs) override {
    std::unique_lock lock(FPlatform.FSched);
    if (FSet) {
      if (!FManual) FSet = false;
      return true;
    }
    // A zero time-out is a poll: the thread never counts as waiting.
    if (timeoutMs == 0) return false;
    TWaiter waiter;
    waiter.Event = this;
    waiter.Thread = GThreadNumber;
    waiter.Deadline = timeoutMs == Infinite ? UINT64_MAX
                                            : FPlatform.NextWaitEnd(FPlatform.FClock + timeoutMs) + FPlatform.FWorkerLatency;
    // The list points into this stack frame. That holds because the entry is erased under the lock
    // before this thread can see its flag and return.
    FPlatform.FWaiters.push_back(&waiter);
    // Only threads counted by TThreadImpl may block here. The time-out is virtual, so without a
    // Set it ends only when Advance reaches the deadline.
    --FPlatform.FRunning;
    FPlatform.FSchedCv.notify_all();
    FPlatform.FSchedCv.wait(lock, [&] { return waiter.Woken || waiter.TimedOut; });
    return waiter.Woken;
  }

 private:
  THeadlessPlatform& FPlatform;
  bool FManual;
  bool FSet;
};

THeadlessPlatform::THeadlessPlatform() = default;

THeadlessPlatform::~THeadlessPlatform() = default;

// Rounds a wait's end up to the next clock tick, then up to a whole millisecond. With a grain of
// 15625 us, 10 ms ends at 16 and 16 ms at 32.
uint64_t THeadlessPlatform::NextWaitEnd(uint64_t ms) const {
  if (FGrainUs == 0) return ms;
  // Clock ticks fall on whole microseconds; the virtual clock counts whole milliseconds.
  const uint64_t tick = (ms * 1000 + FGrainUs - 1) / FGrainUs;
  return (tick * FGrainUs + 999) / 1000;
}

void THeadlessPlatform::WaitForWorkers() {
  std::unique_lock lock(FSched);
  FSchedCv.wait(lock, [this] { return FRunning == 0; });
}

void THeadlessPlatform::SetProcessorBusy(uint32_t percent) {
  // The busy time so far is banked at the old percentage first; changing FBusyPercent before this
  // would recompute the past at the new rate.
  FBusyBase = ProcessorTimes().Busy;
  FBusyClock = FClock;
  FBusyPercent = percent;
}

// From a clock of zero, 250 ms at 40 percent give 10000 busy out of 25000.
plat::TProcessorTimes THeadlessPlatform::ProcessorTimes() {
  // In hundredths of a millisecond, so that any whole percentage accrues exactly.
  return {FBusyBase + (FClock - FBusyClock) * FBusyPercent, FClock * 100};
}

void THeadlessPlatform::SetNow(const plat::TLocalDateTime& now) {
  FNowBase = now;
  FNowBaseClock = FClock;
}

plat::TLocalDateTime THeadlessPlatform::Now() {
  const int64_t baseMs = ((DaysFromCivil(FNowBase.Year, FNowBase.Month, FNowBase.Day) * 24 + FNowBase.Hour) * 60 +
                          FNowBase.Minute) * 60000 + FNowBase.Second * int64_t{1000} + FNowBase.Millisecond;
  const int64_t ms = baseMs + static_cast<int64_t>(FClock - FNowBaseClock);
  // Rounds down for times before 1970 as well: -1 ms is day -1 with 86399999 ms left, which reads
  // 23:59:59.999.
  const int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
  int64_t rest = ms - days * 86400000;
  plat::TLocalDateTime t;
  CivilFromDays(days, t.Year, t.Month, t.Day);
  t.Hour = static_cast<int>(rest / 3600000);
  rest %= 3600000;
  t.Minute = static_cast<int>(rest / 60000);
  rest %= 60000;
  t.Second = static_cast<int>(rest / 1000);
  t.Millisecond = static_cast<int>(rest % 1000);
  return t;
}

std::unique_ptr<plat::IWindow> THeadlessPlatform::CreateNativeWindow(plat::IWindowEvents& events) {
  auto window = std::make_unique<THeadlessWindow>(*this, events);
  window->FScale = FDisplayScale;
  // The caller owns the window; this pointer only tells where input and paints go, and the newest
  // window takes over.
  FWindow = window.get();
  return window;
}

void THeadlessPlatform::WindowDestroyed(THeadlessWindow* window) {
  if (FWindow == window) FWindow = nullptr;
}

void THeadlessPlatform::RunLoop() {
  if (FQuit) return;
  FlushPaint();
  if (FScript) FScript();
}

void THeadlessPlatform::PostToGui(std::function<void()> fn) { FPosted.Push(std::move(fn)); }

void THeadlessPlatform::PostToGui(plat::IPostedCall& call) { FPosted.Push(call); }

bool THeadlessPlatform::RunPosted() {
  bool ran = false;
  // A call that quits leaves the rest of the queue unrun. Painting after each call keeps their
  // invalid areas from merging.
  while (!FQuit && FPosted.RunOne()) {
    FlushPaint();
    ran = true;
  }
  return ran;
}

void THeadlessPlatform::FlushPaint() {
  if (!FWindow || FWindow->FInvalid.Empty()) return;
  const plat::TRect r = FWindow->FInvalid;
  // Cleared before the handler runs, so that an area invalidated during Paint is kept for the next
  // flush.
  FWindow->FInvalid = {};
  FWindow->FEvents.Paint(r);
}

void THeadlessPlatform::Advance(uint64_t ms) {
  uint64_t end = FClock + ms;
  while (!FQuit) {
    end = std::max(end, FClock);  // a handler was busy past the end
    // Must come first: once the workers rest, what they posted is in the queue and the waiter list
    // is complete.
    WaitForWorkers();
    FlushPaint();
    if (RunPosted()) continue;  // what ran may have woken a worker
    // The next timer due, earliest first, then the lowest id, as a message queue would.
    auto next = FTimers.end();
    for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
      if (next == FTimers.end() || it->second.Due < next->second.Due) next = it;
    {
      // A worker whose wait runs out before the next timer goes first.
      std::lock_guard lock(FSched);
      TWaiter* waiter = nullptr;
      // Ties go to the thread started first, whatever order the threads began waiting in.
      for (TWaiter* w : FWaiters)
        if (!waiter || std::pair(w->Deadline, w->Thread) < std::pair(waiter->Deadline, waiter->Thread)) waiter = w;
      // On a tie the worker goes before the timer: with both due at 20, the wait times out first
      // and the timer fires on a later pass.
      if (waiter && waiter->Deadline <= end && (next == FTimers.end() || waiter->Deadline <= next->second.Due)) {
        // One worker at a time, so that what it hands over runs before the next one wakes.
        FClock = std::max(FClock, waiter->Deadline);
        waiter->TimedOut = true;
        std::erase(FWaiters, waiter);
        ++FRunning;
        FSchedCv.notify_all();
        continue;
      }
    }
    if (next == FTimers.end() || next->second.Due > end) break;
    {
      // Workers read the clock under this lock when they work out a deadline.
      std::lock_guard lock(FSched);
      FClock = std::max(FClock, next->second.Due);
    }
    // A late timer fires once and keeps its grid, as a message timer does.
    next->second.Due += next->second.Period;
    if (next->second.Due <= FClock) next->second.Due = FClock + next->second.Period;
    auto onTick = next->second.OnTick;  // the handler may kill its own timer
    onTick();
    FlushPaint();
  }
  // Nothing more is due by the end, so the clock skips the remaining gap. After a quit it stays
  // where it stopped.
  if (!FQuit) {
    std::lock_guard lock(FSched);
    FClock = end;
  }
}

void THeadlessPlatform::ShowMessageBox(const std::string& caption, const std::string& text, plat::TMsgIcon icon) {
  if (FailMessageBox) throw std::runtime_error(*FailMessageBox);
  FBoxes.push_back({caption, text, icon});
  // The hook is emptied before it is called, so it runs once even if it opens another box.
  if (WhileBoxOpen) std::exchange(WhileBoxOpen, nullptr)();
}

void THeadlessPlatform::ShowPopupMenu(const std::vector<plat::TMenuEntry>& items, int screenX, int screenY,
                                      std::function<void(int)> onChoose) {
  TMenuRecord record{{}, screenX, screenY, {}};
  for (const auto& item : items) {
    record.Items.push_back(item.Caption);
    record.Checked.push_back(item.Checked);
  }
  FMenus.push_back(std::move(record));
  // The call does not block: the choice waits for ChooseMenuItem, and mouse presses and keys are
  // ignored until then. The state is set before the hook, which may choose at once.
  FMenuOpen = true;
  FMenuChoice = std::move(onChoose);
  if (WhileMenuOpen) std::exchange(WhileMenuOpen, nullptr)();
}

void THeadlessPlatform::ChooseMenuItem(int index) {
  if (!FMenuOpen) return;
  // The menu is closed and its callback taken out first, since the callback may open another menu.
  // A negative index dismisses without a choice.
  FMenuOpen = false;
  auto choice = std::move(FMenuChoice);
  FMenuChoice = nullptr;
  if (index >= 0 && choice) choice(index);
  FlushPaint();
}

uint32_t THeadlessPlatform::SetTimer(uint32_t periodMs, std::function<void()> onTick) {
  // Zero means failure, so callers must check for it.
  if (FailTimers) return 0;
  const uint32_t id = FNextTimerId++;
  FTimers[id] = {periodMs, FClock + periodMs, std::move(onTick)};
  return id;
}

void THeadlessPlatform::KillTimer(uint32_t id) { FTimers.erase(id); }

std::unique_ptr<plat::IThread> THeadlessPlatform::StartThread(std::function<void()> body) {
  FLastPriority = plat::tpNormal;
  auto thread = std::make_unique<TThreadImpl>(*this, std::move(body));
  // Returns once the new worker waits or has ended. Call it from the GUI thread; a worker would
  // wait for itself.
  WaitForWorkers();
  return thread;
}

std::unique_ptr<plat::IEvent> THeadlessPlatform::NewEvent(bool manualReset, bool initialState) {
  return std::make_unique<TEventImpl>(*this, manualReset, initialState);
}

bool THeadlessPlatform::InsideWindow(int x, int y) const {
  return FWindow && FWindow->Visible() && !FMinimised && x >= 0 && y >= 0 && x < FWindow->FWidth &&
         y < FWindow->FHeight && FWindow->InOutline(x, y);
}

void THeadlessPlatform::MouseDown(plat::TMouseButton button, int x, int y) {
  if (!InsideWindow(x, y) || FMenuOpen) return;
  FPointer = {FWindow->FLeft + x, FWindow->FTop + y};
  FPressed |= 1u << button;
  // Reset first, so that only a request made by this press's handler starts a drag.
  FWindow->FDragRequested = false;
  FWindow->FEvents.MouseDown(button, x, y);
  FlushPaint();
  // The system's move owns the pointer from here until the button is released.
  if (FWindow && FWindow->FDragRequested && button == plat::mbLeft)
    FDrag = {{FPointer, {FWindow->FLeft, FWindow->FTop}}};
}

void THeadlessPlatform::MouseMove(int x, int y) {
  if (!FWindow) return;
  if (FDrag) {
    // With the window at 100 and the press at x 10, the pointer is at 110; a move to x 25 puts the
    // window at 100 + (100 + 25 - 110) = 115.
    const auto& [pointer, origin] = *FDrag;
    // Coordinates are relative to the window's place when the drag began.
    const int left = origin.X + (origin.X + x - pointer.X);
    const int top = origin.Y + (origin.Y + y - pointer.Y);
    if (left != FWindow->FLeft || top != FWindow->FTop) {
      FWindow->FLeft = left;
      FWindow->FTop = top;
      FWindow->FEvents.Moved(left, top);
    }
    return;
  }
  if (InsideWindow(x, y)) {
    FPointerInside = true;
    FWindow->FEvents.MouseMove(x, y);
    FlushPaint();
  } else if (FPointerInside) {
    // Leaving is reported once, on the way out, and not for later moves outside.
    FPointerInside = false;
    FWindow->FEvents.MouseLeave();
    FlushPaint();
  }
}

void THeadlessPlatform::MouseUp(plat::TMouseButton button, int x, int y) {
  if (FDrag) {
    if (button == plat::mbLeft) {
      FDrag.reset();
      FPressed &= ~(1u << button);
    }
    // During a drag the window hears of no release, whichever button it was.
    return;
  }
  if (!FWindow || FMenuOpen) return;
  // A window that took the press gets the release wherever it is; otherwise only inside.
  const bool pressed = (FPressed & (1u << button)) != 0;
  FPressed &= ~(1u << button);
  if (!pressed && !InsideWindow(x, y)) return;
  FWindow->FEvents.MouseUp(button, x, y);
  FlushPaint();
}

void THeadlessPlatform::RequestClose() {
  if (!FWindow) return;
  FWindow->FEvents.CloseRequest();
  FlushPaint();
}

void THeadlessPlatform::Activate(bool active) {
  if (!FWindow) return;
  FWindow->FEvents.ActiveChanged(active);
  FlushPaint();
}

void THeadlessPlatform::Key(plat::TKey key, bool shift) {
  if (!FWindow || FMenuOpen) return;
  FWindow->FEvents.KeyDown(key, shift);
  FlushPaint();
}

void THeadlessPlatform::EndSession() {
  if (!FWindow) return;
  FWindow->FEvents.EndRequest();
  FlushPaint();
}

void THeadlessPlatform::ChangeScale(int scale, int left, int top) {
  // Kept even without a window, since CreateNativeWindow hands it to the next one.
  FDisplayScale = scale;
  if (!FWindow) return;
  FWindow->FScale = scale;
  FWindow->FEvents.ScaleChanged(scale, left, top);
  FlushPaint();
}

void THeadlessPlatform::RestoreApplication() { FMinimised = false; }

// ---- window

void THeadlessWindow::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  // A plain move keeps the frame's pixels. Negative sizes are clamped for the frame alone.
  if (width != FWidth || height != FHeight) {
    FWidth = width;
    FHeight = height;
    FFrame.Resize(std::max(width, 0), std::max(height, 0));
  }
}

void THeadlessWindow::Present(const plat::TPixelBuffer& buffer, const plat::TRect& rect) {
  // Clipped to both window and buffer, as the row copies below check no bounds.
  const plat::TRect r = plat::IntersectRect(rect, {0, 0, std::min(FWidth, buffer.Width), std::min(FHeight, buffer.Height)});
  for (int y = r.Top; y < r.Bottom; ++y)
    std::copy_n(buffer.Row(y) + r.Left, r.Width(), FFrame.Row(y) + r.Left);
  ++FPresents;
}

void THeadlessWindow::Validate(const plat::TRect& rect) {
  // One rectangle is all that is kept: only a pending paint wholly presented is dropped.
  if (plat::UnionRect(FInvalid, rect) == rect) FInvalid = {};
}

void THeadlessWindow::SetOutline(const std::vector<plat::TPoint>& polygon) { FOutline = plat::RasterisePolygon(polygon); }

void THeadlessWindow::SetStayOnTop(bool onTop) { FStayOnTop = onTop; }

void THeadlessWindow::ShowHint(const std::string& text, int screenX, int screenY) {
  if (FPlatform.FailHint && !text.empty()) throw std::runtime_error(*FPlatform.FailHint);
  // Worked out before FHint is overwritten; the hook is only for a hint that was showing. Hiding
  // keeps the last place.
  const bool hides = text.empty() && !FHint.empty();
  FHint = text;
  if (hides && FPlatform.WhenHintHides) std::exchange(FPlatform.WhenHintHides, nullptr)();
  if (!text.empty()) FHintPlace = {screenX, screenY};
}

bool THeadlessWindow::InOutline(int x, int y) const {
  if (!FOutline) return true;
  return std::any_of(FOutline->begin(), FOutline->end(), [&](const plat::TRect& r) { return r.Contains(x, y); });
}

bool THeadlessPlatform::Snapshot(const std::string& path) const {
  if (!FWindow) return false;
  return plat::WritePng(path, FWindow->Frame(), [this](int x, int y) { return FWindow->InOutline(x, y); });
}

}  // namespace plat::headless
