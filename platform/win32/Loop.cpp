#include "win32/Loop.h"

#include <stdexcept>

namespace plat::win32 {

namespace {
constexpr UINT WmRunPosted = WM_APP + 1;
}

TLoop::TLoop() {
  FWindow.Reset(CreateHandlerWindow(*this, wkMessages, 0, 0, L"", 0, 0, 0, 0, HWND_MESSAGE));
  if (!FWindow) throw std::runtime_error("cannot create the message window");
}

TLoop::~TLoop() {
  for (const auto& timer : FTimers) ::KillTimer(FWindow.Get(), timer.first);
}

void TLoop::Run() {
  MSG message{};
  while (!FQuit) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT (the session ends) or a broken queue: nothing more will come.
      FQuit = true;
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    RethrowPendingError();
  }
}

void TLoop::Quit() {
  FQuit = true;
  // Wake GetMessage so that Run sees the flag.
  PostMessageW(FWindow.Get(), WM_NULL, 0, 0);
}

void TLoop::Post(std::function<void()> fn) {
  // Queued before the message goes out, so the handler finds the function waiting.
  FPosted.Push(std::move(fn));
  PostMessageW(FWindow.Get(), WmRunPosted, 0, 0);
}

void TLoop::Post(IPostedCall& call) {
  FPosted.Push(call);
  PostMessageW(FWindow.Get(), WmRunPosted, 0, 0);
}

void TLoop::RunPosted() {
  // One message may run several queued calls, so a later WmRunPosted can find nothing left to do.
  while (FPosted.RunOne()) {
  }
}

uint32_t TLoop::SetTimer(uint32_t periodMs, std::function<void()> onTick) {
  // The first id is 1, which leaves 0 free to report failure. A failed call still uses up its
  // number.
  const uint32_t id = FNextTimer++;
  if (!::SetTimer(FWindow.Get(), id, periodMs, nullptr)) return 0;
  FTimers[id] = std::make_shared<std::function<void()>>(std::move(onTick));
  return id;
}

void TLoop::KillTimer(uint32_t id) {
  // An id that is not in the map is ignored, so killing a timer twice does nothing.
  if (FTimers.erase(id)) ::KillTimer(FWindow.Get(), id);
}

LRESULT TLoop::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER: {
      const auto it = FTimers.find(static_cast<uint32_t>(wParam));
      // A WM_TIMER already queued when its timer was killed still arrives; the missing entry drops
      // it.
      if (it == FTimers.end()) return 0;
      const std::shared_ptr<std::function<void()>> tick = it->second;
      (*tick)();
      return 0;
    }
    case WmRunPosted:
      RunPosted();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace plat::win32
