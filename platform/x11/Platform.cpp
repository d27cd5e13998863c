#include "x11/X11Platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "posix/Clock.h"
#include "posix/DateSettings.h"
#include "posix/Threads.h"
#include "Scale.h"
#include "x11/AtspiStatus.h"
#include "x11/Monitors.h"
#include "x11/Text.h"
#include "x11/Window.h"
#include "TickPath.h"

namespace plat::x11 {

// A thread asked for while the program is still being made starts with the loop, after the
// window has gone up: a new thread takes longer to make than the rest of the form.
class TX11Platform::TDeferredThread : public IThread {
 public:
  TDeferredThread(TX11Platform& platform, std::function<void()> body) : FPlatform(&platform), FBody(std::move(body)) {
    FPlatform->FDeferred.push_back(this);
  }
  ~TDeferredThread() override {
    if (FPlatform) std::erase(FPlatform->FDeferred, this);
  }  // FThread joins
  void Start() {
    FPlatform = nullptr;
    FThread = posix::StartThread(std::move(FBody));
    if (FPriority) FThread->SetPriority(*FPriority);
  }
  void SetPriority(TThreadPriority priority) override {
    if (FThread) FThread->SetPriority(priority);
    else FPriority = priority;
  }
  void Detach() { FPlatform = nullptr; }
  // One that never started has nothing to wait for: its body never ran.
  void Join() override {
    if (FThread) FThread->Join();
  }

 private:
  TX11Platform* FPlatform;  // until started
  std::function<void()> FBody;
  std::optional<TThreadPriority> FPriority;
  std::unique_ptr<IThread> FThread;
};

TX11Platform::TX11Platform() {
  // The members made before this (the loop, the stop signals, the readers, the settings)
  // needed nothing of the server and were made while it answered the display's questions.
  FDisplay.TakeAnswers();
  // Better no gauge than a black one.
  if (FPalette.Failed())
    throw std::runtime_error("the X display's colour map has no colour left to draw the gauge with (depth " +
                             std::to_string(FDisplay.Depth()) + ")");
  FLoop.Watch(FEndSignals.Fd(), [this] {
    if (FEndSignals.Take()) EndRequest();
  });
  FDisplay.SetOnLost([this] { return DisplayLost(); });
  FDisplayScale = ScaleForDpi(FDisplay.ResourceDpi());
}

TX11Platform::~TX11Platform() {
  // Threads never started may outlive the platform with what owns them (a static at exit).
  for (TDeferredThread* thread : FDeferred) thread->Detach();
  // The toolkit may keep its window past the platform (a static at exit); it must not
  // touch the display after this.
  if (FMainWindow) FMainWindow->Detach();
  FAtspi.reset();
}

void TX11Platform::SetApplicationTitle(const std::string& title) {
  FTitle = title;
  if (FMainWindow) FMainWindow->SetTitle(title);
}

std::unique_ptr<IWindow> TX11Platform::CreateNativeWindow(IWindowEvents& events) {
  auto window = std::make_unique<TX11Window>(*this, events);
  FMainWindow = window.get();
  return window;
}

void TX11Platform::MainWindowGone(TX11Window* window) {
  if (FMainWindow != window) return;
  FMainWindow = nullptr;
  if (FAtspi) FAtspi->SetWindow(nullptr, nullptr);
}

void TX11Platform::SetAccessible(IAtspiWindow* window, IAccessibleSource* source) {
  if (!FAtspi && source) {
    // Without a session bus there is nobody to ask.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const std::string session = TSessionBus::Address(std::getenv("DBUS_SESSION_BUS_ADDRESS"), runtimeDir);
    if (!session.empty())
      FAtspi = std::make_unique<TAtspiStatus>(FLoop, FDisplay, session, runtimeDir ? runtimeDir : "");
  }
  if (FAtspi) FAtspi->SetWindow(window, source);
}

void TX11Platform::AccessibleChanged(int id, TAccessibleChange change) {
  if (FAtspi) FAtspi->Changed(id, change);
}

void TX11Platform::SetAccessibleMenu(IAtspiMenu* menu) {
  if (FAtspi) FAtspi->SetMenu(menu);
}

void TX11Platform::HandKeyToReaders(const TAtspiKey& key, std::function<void(bool consumed)> done) {
  if (FAtspi)
    FAtspi->HandKey(key, std::move(done));
  else
    done(false);
}

// SIGTERM, SIGINT, SIGHUP: the session ends or someone stops us; the place is saved as at a close.
void TX11Platform::EndRequest() {
  if (FMainWindow)
    FMainWindow->EndRequest();
  else
    Quit();
}

int TX11Platform::DisplayLost() {
  if (!FMainWindow) return 1;
  // The place the window was last known at is saved; a failure can only go to standard error.
  FMainWindow->EndRequest();
  return 0;
}

void TX11Platform::MinimiseApplication() {
  if (FMainWindow) FMainWindow->Minimise();
  XFlush(FDisplay.Get());
}

PG_TICK_PATH void TX11Platform::RunLoop() {
  if (!FLoopStarted) {
    FLoopStarted = true;
    // The window is on its way to the screen first.
    XFlush(FDisplay.Get());
    for (TDeferredThread* thread : std::exchange(FDeferred, {})) thread->Start();
  }
  FLoop.Run();
  // What follows is the program's tear-down, which still talks to the server.
  FDisplay.Ending(0);
}

void TX11Platform::Quit() { FLoop.Quit(); }

void TX11Platform::PostToGui(std::function<void()> fn) { FLoop.Post(std::move(fn)); }

void TX11Platform::PostToGui(IPostedCall& call) { FLoop.Post(call); }

uint32_t TX11Platform::SetTimer(uint32_t periodMs, std::function<void()> onTick) {
  return FLoop.SetTimer(periodMs, std::move(onTick));
}

void TX11Platform::KillTimer(uint32_t id) { FLoop.KillTimer(id); }

std::unique_ptr<IThread> TX11Platform::StartThread(std::function<void()> body) {
  if (!FLoopStarted) return std::make_unique<TDeferredThread>(*this, std::move(body));
  return posix::StartThread(std::move(body));
}

std::unique_ptr<IEvent> TX11Platform::NewEvent(bool manualReset, bool initialState) {
  return posix::NewEvent(manualReset, initialState);
}

std::vector<TMonitor> TX11Platform::Monitors() {
  if (FMonitorsTurn != FLoop.Turns()) {
    FMonitors = QueryMonitors(FDisplay);
    FMonitorsTurn = FLoop.Turns();
  }
  return FMonitors;
}

PG_TICK_PATH TMemoryStatus TX11Platform::MemoryStatus() {
  // Read afresh on every tick, so the bar follows at once: one pread on a descriptor kept
  // open costs a few microseconds, little next to the wake-up that brought the tick.
  return FMemory.Read();
}

TProcessorTimes TX11Platform::ProcessorTimes() { return FProcessor.Read(); }

uint32_t TX11Platform::TickCount() { return posix::TickCount(); }

PG_TICK_PATH TLocalDateTime TX11Platform::Now() {
  // Inside a tick the loop has read the clock already.
  const uint64_t tickUs = FLoop.TickUs();
  return tickUs ? posix::LocalNowAt(tickUs) : posix::LocalNow();
}

TDateSettings TX11Platform::DateSettings() { return posix::SystemDateSettings(); }

IRegistryStore& TX11Platform::Registry() { return FRegistry; }

}  // namespace plat::x11
