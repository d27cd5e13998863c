#include "win32/Text.h"
#include "win32/Win32Platform.h"
#include "win32/Window.h"

namespace plat::win32 {

namespace {

UINT IconStyle(TMsgIcon icon) {
  switch (icon) {
    case miError: return MB_ICONSTOP;
    case miWarning: return MB_ICONWARNING;
    default: return MB_ICONINFORMATION;
  }
}

}  // namespace

void TWin32Platform::ShowMessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) {
  // The box disables its owner, the application window; the main window is disabled as well
  // so that it takes no input until OK, as the box is modal to the whole application.
  HWND main = FMainWindow ? FMainWindow->Handle() : nullptr;
  const bool disable = main && IsWindowEnabled(main);
  if (disable) EnableWindow(main, FALSE);
  MessageBoxW(FApplication.Handle(), Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(),
              MB_OK | IconStyle(icon));
  // The handle may have changed meanwhile (stay on top recreates the window).
  if (disable && FMainWindow) EnableWindow(FMainWindow->Handle(), TRUE);
}

}  // namespace plat::win32
