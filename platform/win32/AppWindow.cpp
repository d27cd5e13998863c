#include "win32/AppWindow.h"

#include <stdexcept>

#include "win32/Text.h"
#include "win32/Win32Platform.h"
#include "win32/Window.h"

namespace plat::win32 {

TAppWindow::TAppWindow(TWin32Platform& platform) : FPlatform(platform) {
  // Caption, system menu and minimise box give the taskbar button its menu; a zero size keeps
  // the window itself out of sight.
  const int left = GetSystemMetrics(SM_CXSCREEN) / 2, top = GetSystemMetrics(SM_CYSCREEN) / 2;
  FHandle.Reset(CreateHandlerWindow(*this, wkApplication, 0,
                                    WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                    L"pulsegrid", left, top, 0, 0, nullptr));
  if (!FHandle) throw std::runtime_error("cannot create the application window");
}

void TAppWindow::SetTitle(const std::string& title) { SetWindowTextW(FHandle.Get(), Utf8ToWide(title).c_str()); }

void TAppWindow::ShowButton() {
  if (!IsWindowVisible(FHandle.Get())) ShowWindow(FHandle.Get(), SW_SHOWNOACTIVATE);
}

void TAppWindow::Minimise() { CloseWindow(FHandle.Get()); }

void TAppWindow::ForwardClose() {
  if (TWin32Window* main = FPlatform.MainWindow()) main->RequestClose();
}

LRESULT TAppWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The taskbar button's close takes the main form's close path.
  if (IsCloseRequest(message, wParam)) {
    ForwardClose();
    return 0;
  }
  switch (message) {
    case WM_QUERYENDSESSION:
      // Nothing to ask the user: the place is saved when the session really ends.
      return TRUE;
    case WM_ENDSESSION:
      // Once this returns the system may end the process at any moment, so the save is done
      // here and now. Every top-level window of ours gets the message; this one answers it.
      if (wParam) {
        if (TWin32Window* main = FPlatform.MainWindow())
          main->RequestEnd();
        else
          FPlatform.Quit();
      }
      return 0;
    case WM_SIZE:
      // The system hides an owner's windows with it, but not every implementation of the API
      // does; saying so costs nothing where it does.
      if (wParam == SIZE_MINIMIZED)
        ShowOwnedPopups(window, FALSE);
      else if (wParam == SIZE_RESTORED)
        ShowOwnedPopups(window, TRUE);
      break;
    case WM_SETFOCUS:
      // Activated from the taskbar: the keyboard belongs to the main window.
      if (TWin32Window* main = FPlatform.MainWindow(); main && IsWindowVisible(main->Handle()) &&
                                                       IsWindowEnabled(main->Handle())) {
        SetFocus(main->Handle());
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace plat::win32
