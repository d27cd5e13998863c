#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "PostQueue.h"
#include "win32/Handles.h"
#include "win32/WindowClass.h"

namespace plat::win32 {

// The GUI thread's message loop, with a hidden message-only window that owns the timers and
// receives the calls posted from other threads. Posting to a window rather than to the thread
// keeps those calls alive through modal loops (the system's move, a message box, a menu),
// which dispatch window messages but drop thread messages.
class TLoop : public IMessageHandler {
 public:
  TLoop();
  ~TLoop() override;

  // Until Quit; at once when Quit came first.
  void Run();
  void Quit();
  // Any thread.
  void Post(std::function<void()> fn);
  void Post(IPostedCall& call);

  uint32_t SetTimer(uint32_t periodMs, std::function<void()> onTick);
  void KillTimer(uint32_t id);

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void RunPosted();

  TWindowHandle FWindow;
  std::atomic<bool> FQuit = false;
  TPostQueue FPosted;
  uint32_t FNextTimer = 1;
  // Shared, so that a tick that kills its own timer keeps running to its end.
  std::map<uint32_t, std::shared_ptr<std::function<void()>>> FTimers;
};

}  // namespace plat::win32
