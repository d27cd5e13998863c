#include "win32/Window.h"

#include <cstring>
#include <stdexcept>

#include "Scale.h"
#include "win32/Hint.h"
#include "win32/Text.h"
#include "win32/Win32Platform.h"

namespace plat::win32 {

namespace {

#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

// The resolution of the monitor the window is on, where the system tells it per window
// (Windows 10 and later); elsewhere the system's one resolution.
UINT WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const TGetDpiForWindow getDpiForWindow = [] {
    TGetDpiForWindow function = nullptr;
    const FARPROC address = GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    static_assert(sizeof function == sizeof address);
    std::memcpy(&function, &address, sizeof function);
    return function;
  }();
  if (getDpiForWindow && window)
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  TWindowDc screen(nullptr);
  return screen.Get() ? static_cast<UINT>(GetDeviceCaps(screen.Get(), LOGPIXELSX)) : 96;
}

int LowSigned(LPARAM value) { return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(value))); }
int HighSigned(LPARAM value) { return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(value))); }

}  // namespace

TWin32Window::TWin32Window(TWin32Platform& platform, IWindowEvents& events) : FPlatform(&platform), FEvents(events) {
  FHandle.Reset(CreateNative());
  if (!FHandle) throw std::runtime_error("cannot create the main window");
  FReaders = std::make_unique<TAccessibleServer>(FHandle.Get());
}

TWin32Window::~TWin32Window() {
  if (FPlatform) FPlatform->MainWindowGone(this);
}

void TWin32Window::Detach() {
  if (!FPlatform) return;
  FReaders.reset();
  FHint.reset();
  FHandle.Reset();
  FPlatform = nullptr;
}

HWND TWin32Window::CreateNative() {
  // No frame and no caption: window and client coordinates coincide. Owned by the application
  // window, so it gets no taskbar button of its own and hides when that one is minimised.
  HWND owner = FPlatform->Application().Handle();
  int length = GetWindowTextLengthW(owner);
  std::wstring title(static_cast<size_t>(length) + 1, L'\0');
  length = GetWindowTextW(owner, title.data(), length + 1);
  title.resize(static_cast<size_t>(length));
  return CreateHandlerWindow(*this, wkForm, 0, WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, title,
                             FLeft, FTop, FWidth, FHeight, owner);
}

void TWin32Window::SetAccessible(IAccessibleSource* source) {
  if (FReaders) FReaders->SetSource(source);
}

void TWin32Window::AccessibleChanged(int id, TAccessibleChange change) {
  if (FReaders) FReaders->Changed(id, change);
}

int TWin32Window::Scale() const { return ScaleForDpi(WindowDpi(FHandle.Get())); }

void TWin32Window::SetTitle(const std::string& title) {
  if (FHandle) SetWindowTextW(FHandle.Get(), Utf8ToWide(title).c_str());
}

void TWin32Window::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = width > 0 ? width : 1;
  FHeight = height > 0 ? height : 1;
  if (FHandle)
    SetWindowPos(FHandle.Get(), nullptr, FLeft, FTop, FWidth, FHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Window::SetVisible(bool visible) {
  if (!FHandle || (IsWindowVisible(FHandle.Get()) != FALSE) == visible) return;
  if (visible) {
    FPlatform->Application().ShowButton();
    ShowWindow(FHandle.Get(), SW_SHOW);
  } else {
    ShowWindow(FHandle.Get(), SW_HIDE);
    if (FHint) FHint->Hide();
  }
}

void TWin32Window::Invalidate(const TRect& rect) {
  if (!FHandle || rect.Empty()) return;
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  InvalidateRect(FHandle.Get(), &r, FALSE);
}

void TWin32Window::Validate(const TRect& rect) {
  if (!FHandle || rect.Empty()) return;
  const RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ValidateRect(FHandle.Get(), &r);
}

void TWin32Window::Present(const TPixelBuffer& buffer, const TRect& rect) {
  if (!FHandle) return;
  const TRect area = IntersectRect(rect, {0, 0, buffer.Width, buffer.Height});
  if (area.Empty()) return;
  // The rows of the area alone, described as a top-down DIB with the buffer's row length: the
  // source is then the whole DIB vertically, which no origin convention can get wrong.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = buffer.Width;
  info.bmiHeader.biHeight = -area.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const auto draw = [&](HDC dc) {
    SetDIBitsToDevice(dc, area.Left, area.Top, static_cast<DWORD>(area.Width()), static_cast<DWORD>(area.Height()),
                      area.Left, 0, 0, static_cast<UINT>(area.Height()), buffer.Row(area.Top), &info,
                      DIB_RGB_COLORS);
  };
  if (FPaintDc) {
    draw(FPaintDc);
  } else {
    TWindowDc dc(FHandle.Get());
    if (dc.Get()) draw(dc.Get());
  }
}

void TWin32Window::SetStayOnTop(bool onTop) {
  if (!FHandle || onTop == FStayOnTop) return;
  FStayOnTop = onTop;
  // The same window changes band: it may be handling a message right now (the menu choice
  // comes inside its right button's release), and its region stays as it is.
  SetWindowPos(FHandle.Get(), onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void TWin32Window::ShowHint(const std::string& text, int screenX, int screenY) {
  if (!FPlatform) return;
  if (text.empty()) {
    if (FHint) FHint->Hide();
    return;
  }
  if (!FHint) FHint = std::make_unique<THintWindow>(FPlatform->Application().Handle());
  FHint->Show(text, screenX, screenY);
}

void TWin32Window::MouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = LowSigned(lParam), y = HighSigned(lParam);
  TMouseButton button = mbLeft;
  bool down = true;
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: button = mbLeft; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: button = mbRight; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: button = mbMiddle; break;
    case WM_LBUTTONUP: button = mbLeft; down = false; break;
    case WM_RBUTTONUP: button = mbRight; down = false; break;
    default: button = mbMiddle; down = false; break;
  }
  if (down) {
    // As a toolkit does: the release comes back to us even off the window. A drag gives the
    // capture up again before it hands the window to the system's move.
    SetCapture(FHandle.Get());
    FEvents.MouseDown(button, x, y);
    return;
  }
  // Given up before the event, so that a menu opened by the release can take the mouse.
  if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == FHandle.Get()) ReleaseCapture();
  FEvents.MouseUp(button, x, y);
}

void TWin32Window::PositionChanged(const WINDOWPOS& position) {
  if (position.flags & SWP_NOMOVE) return;
  if (position.x == FLeft && position.y == FTop) return;
  FLeft = position.x;
  FTop = position.y;
  FEvents.Moved(FLeft, FTop);
}

LRESULT TWin32Window::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window not yet handed over only gets the defaults.
  if (window != FHandle.Get()) return DefWindowProcW(window, message, wParam, lParam);
  // The toolkit decides; the window is never destroyed behind its back.
  if (IsCloseRequest(message, wParam)) {
    RequestClose();
    return 0;
  }
  switch (message) {
    case WM_PAINT: {
      TPaintScope paint(window);
      const RECT& r = paint.Area();
      FPaintDc = paint.Dc();
      struct TReset {
        HDC& Dc;
        ~TReset() { Dc = nullptr; }
      } reset{FPaintDc};
      if (r.right > r.left && r.bottom > r.top) FEvents.Paint({r.left, r.top, r.right, r.bottom});
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint covers every pixel; erasing first would only flash.
      return 1;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
      MouseButton(message, wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (!FTrackingLeave) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        FTrackingLeave = TrackMouseEvent(&track) != FALSE;
      }
      FEvents.MouseMove(LowSigned(lParam), HighSigned(lParam));
      return 0;
    case WM_MOUSELEAVE:
      FTrackingLeave = false;
      FEvents.MouseLeave();
      return 0;
    case WM_WINDOWPOSCHANGED:
      PositionChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
      return 0;
    case WM_DPICHANGED: {
      // Dragged onto a monitor of another resolution: the scaling layer resizes the window at
      // the place the system suggests, at the whole scale of the new resolution.
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      FEvents.ScaleChanged(ScaleForDpi(HIWORD(wParam)), suggested.left, suggested.top);
      return 0;
    }
    case WM_GETOBJECT:
      if (FReaders) return FReaders->GetObject(wParam, lParam);
      break;
    case TAccessibleServer::WmAction:
      if (FReaders) FReaders->DoAction(wParam);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The window has the keyboard exactly while it is the active one.
      FEvents.ActiveChanged(message == WM_SETFOCUS);
      return 0;
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (wParam) {
        case VK_TAB: FEvents.KeyDown(vkTab, shift); return 0;
        case VK_LEFT: FEvents.KeyDown(vkLeft, shift); return 0;
        case VK_UP: FEvents.KeyDown(vkUp, shift); return 0;
        case VK_RIGHT: FEvents.KeyDown(vkRight, shift); return 0;
        case VK_DOWN: FEvents.KeyDown(vkDown, shift); return 0;
        case VK_RETURN: FEvents.KeyDown(vkReturn, shift); return 0;
        case VK_SPACE: FEvents.KeyDown(vkSpace, shift); return 0;
        default: break;
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace plat::win32
