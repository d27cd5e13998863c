/*
 * Registers the window classes on first use and creates windows whose messages pass through one
 * procedure. CreateHandlerWindow gives the handler's address to the system; RouteMessage stores it
 * in the window at WM_NCCREATE and looks it up for each message. An exception from a handler waits
 * in a thread-local slot until RethrowPendingError raises it outside the system's callback.
 */
#include "win32/WindowClass.h"

#include <exception>
#include <mutex>
#include <utility>

namespace plat::win32 {

namespace {

// Per thread, because a window's messages are handled on the thread that created it;
// RethrowPendingError must run on that same thread.
thread_local std::exception_ptr GPendingError;

const wchar_t* ClassName(TWindowKind kind) {
  switch (kind) {
    case wkApplication: return L"PulsegridApplication";
    case wkForm: return L"PulsegridForm";
    case wkHint: return L"PulsegridHint";
    default: return L"PulsegridMessages";
  }
}

LRESULT CALLBACK RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* handler = reinterpret_cast<IMessageHandler*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The handler was read above, so it still gets this last message; anything later finds null and
  // takes the default path.
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (!handler) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return handler->HandleMessage(window, message, wParam, lParam);
  } catch (...) {
    // The first error wins; later ones are dropped until RethrowPendingError empties the slot.
    if (!GPendingError) GPendingError = std::current_exception();
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

void RegisterClasses() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(ProgramIconId));
  const HICON smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(ProgramIconId), IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  for (TWindowKind kind : {wkApplication, wkForm, wkHint, wkMessages}) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RouteMessage;
    wc.hInstance = instance;
    wc.lpszClassName = ClassName(kind);
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    if (kind == wkApplication || kind == wkForm) {
      wc.hIcon = icon;
      wc.hIconSm = smallIcon;
    }
    // The hint comes and goes over other windows; let the system keep what it covers.
    if (kind == wkHint) wc.style = CS_SAVEBITS;
    RegisterClassExW(&wc);
  }
}

}  // namespace

HWND CreateHandlerWindow(IMessageHandler& handler, TWindowKind kind, DWORD exStyle, DWORD style,
                         const std::wstring& title, int left, int top, int width, int height, HWND parent) {
  static std::once_flag registered;
  std::call_once(registered, RegisterClasses);
  // The address is already an IMessageHandler pointer, which RouteMessage's cast back relies on
  // when the object has several bases.
  return CreateWindowExW(exStyle, ClassName(kind), title.c_str(), style, left, top, width, height, parent,
                         nullptr, GetModuleHandleW(nullptr), &handler);
}

void RethrowPendingError() {
  if (!GPendingError) return;
  // Emptied before the throw, so the next call returns quietly and a new error can be stored.
  std::exception_ptr error = std::exchange(GPendingError, nullptr);
  std::rethrow_exception(error);
}

}  // namespace plat::win32
