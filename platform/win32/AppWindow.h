#pragma once

#include <string>

#include "win32/Handles.h"
#include "win32/WindowClass.h"

namespace plat::win32 {

class TWin32Platform;

// The application's own window: never seen itself (it has no size), it carries the taskbar
// button and the title, and owns the main window and the message boxes. Minimising it hides
// the windows it owns; restoring it from the taskbar shows them again.
class TAppWindow : public IMessageHandler {
 public:
  explicit TAppWindow(TWin32Platform& platform);

  HWND Handle() const { return FHandle.Get(); }
  void SetTitle(const std::string& title);
  // Shows the (empty) window, so that the taskbar button appears with the main window.
  void ShowButton();
  void Minimise();

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ForwardClose();

  TWin32Platform& FPlatform;
  TWindowHandle FHandle;
};

}  // namespace plat::win32
