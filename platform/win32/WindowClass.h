// Our window classes, and the one window procedure that hands each message to the object that
// owns the window.
#pragma once

#include <string>

#include "win32/Win32.h"

namespace plat::win32 {

// The resource id of the program icon (pulsegrid.rc).
constexpr int ProgramIconId = 1;

class IMessageHandler {
 public:
  virtual ~IMessageHandler() = default;
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

enum TWindowKind { wkApplication, wkForm, wkHint, wkMessages };

// A window whose messages go to handler until it is destroyed. Null on failure.
HWND CreateHandlerWindow(IMessageHandler& handler, TWindowKind kind, DWORD exStyle, DWORD style,
                         const std::wstring& title, int left, int top, int width, int height, HWND parent);

// A close asked of a window: WM_CLOSE, or the system menu's close (the taskbar button's, Alt+F4).
// The main form's close path handles both; a window never closes behind its back.
inline bool IsCloseRequest(UINT message, WPARAM wParam) {
  return message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
}

// An exception cannot cross the system's frames between DispatchMessage and our handlers, so it
// waits here until the loop is back in our own code.
void RethrowPendingError();

}  // namespace plat::win32
