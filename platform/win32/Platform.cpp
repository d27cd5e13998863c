#include "win32/Clock.h"
#include "win32/Threads.h"
#include "win32/System.h"
#include "win32/Win32Platform.h"
#include "win32/Window.h"

namespace plat::win32 {

TWin32Platform::TWin32Platform() = default;

// Detach also clears the window's pointer back to this object, so the window's own destructor, run
// later, does not call MainWindowGone on a dead platform.
TWin32Platform::~TWin32Platform() {
  // The toolkit may keep its window past the platform (a static at exit); the window must
  // not outlive its owner.
  if (FMainWindow) FMainWindow->Detach();
}

void TWin32Platform::SetApplicationTitle(const std::string& title) {
  FApplication.SetTitle(title);
  // A window created later copies its title from the application window, so only an existing one
  // has to be told.
  if (FMainWindow) FMainWindow->SetTitle(title);
}

std::unique_ptr<IWindow> TWin32Platform::CreateNativeWindow(IWindowEvents& events) {
  auto window = std::make_unique<TWin32Window>(*this, events);
  // A second window would take over this place while the first still exists.
  FMainWindow = window.get();
  return window;
}

void TWin32Platform::MainWindowGone(TWin32Window* window) {
  // Compared first, because a newer window may already have taken the place; the end of the older
  // one must then leave the pointer alone.
  if (FMainWindow == window) FMainWindow = nullptr;
}

void TWin32Platform::MinimiseApplication() { FApplication.Minimise(); }

void TWin32Platform::RunLoop() { FLoop.Run(); }

void TWin32Platform::Quit() { FLoop.Quit(); }

void TWin32Platform::PostToGui(std::function<void()> fn) { FLoop.Post(std::move(fn)); }

void TWin32Platform::PostToGui(IPostedCall& call) { FLoop.Post(call); }

uint32_t TWin32Platform::SetTimer(uint32_t periodMs, std::function<void()> onTick) {
  return FLoop.SetTimer(periodMs, std::move(onTick));
}

void TWin32Platform::KillTimer(uint32_t id) { FLoop.KillTimer(id); }

std::unique_ptr<IThread> TWin32Platform::StartThread(std::function<void()> body) {
  // Without the qualifier the name would find this method, which would call itself without end.
  return win32::StartThread(std::move(body));
}

std::unique_ptr<IEvent> TWin32Platform::NewEvent(bool manualReset, bool initialState) {
  return win32::NewEvent(manualReset, initialState);
}


TMemoryStatus TWin32Platform::MemoryStatus() { return ReadMemoryStatus(); }

TProcessorTimes TWin32Platform::ProcessorTimes() { return ReadProcessorTimes(); }

uint32_t TWin32Platform::TickCount() { return PreciseTickCount(); }

uint32_t TWin32Platform::WaitGrainUs() { return win32::WaitGrainUs(); }

TLocalDateTime TWin32Platform::Now() { return ReadLocalTime(); }

TDateSettings TWin32Platform::DateSettings() { return ReadDateSettings(); }

IRegistryStore& TWin32Platform::Registry() { return FRegistry; }

}  // namespace plat::win32
