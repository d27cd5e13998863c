/*
 * Shows a small text popup at a screen position, in the system's status font and tooltip colours.
 * The window is created on the first show, then hidden and reused. Showing stores the text,
 * measures it, sizes the window and asks for a repaint; the paint handler draws the stored text
 * with the same font and padding.
 */
#include "win32/Hint.h"

#include "win32/Text.h"

namespace plat::win32 {

namespace {
constexpr int Padding = 3;
}

THintWindow::THintWindow(HWND owner) : FOwner(owner) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // If this fails the font stays empty, and both measuring and drawing use the device context's
  // default font.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    FFont.Reset(CreateFontIndirectW(&metrics.lfStatusFont));
}

THintWindow::~THintWindow() = default;

void THintWindow::Show(const std::string& text, int screenX, int screenY) {
  FText = Utf8ToWide(text);
  if (!FHandle) {
    // The size is a placeholder: measuring needs the window's device context, so the window has to
    // exist first.
    FHandle.Reset(CreateHandlerWindow(*this, wkHint, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                                      WS_POPUP | WS_BORDER, L"", screenX, screenY, 1, 1, FOwner));
    if (!FHandle) return;
  }
  // Measure with the font the hint draws with; the border adds a pixel on each side.
  RECT extent{0, 0, 0, 0};
  {
    TWindowDc dc(FHandle.Get());
    const HGDIOBJ old = FFont ? SelectObject(dc.Get(), FFont.Get()) : nullptr;
    // DT_CALCRECT only grows the rectangle and draws nothing; DT_NOPREFIX keeps an ampersand as a
    // plain character.
    DrawTextW(dc.Get(), FText.c_str(), static_cast<int>(FText.size()), &extent, DT_CALCRECT | DT_NOPREFIX);
    if (old) SelectObject(dc.Get(), old);
  }
  // Text of 100 by 15 pixels gives a window of 108 by 23, leaving exactly 100 by 15 inside border
  // and padding.
  const int width = extent.right + 2 * Padding + 2, height = extent.bottom + 2 * Padding + 2;
  SetWindowPos(FHandle.Get(), HWND_TOPMOST, screenX, screenY, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // A hint shown again at the same place and size would otherwise keep its old text on screen.
  InvalidateRect(FHandle.Get(), nullptr, TRUE);
}

void THintWindow::Hide() {
  if (FHandle) ShowWindow(FHandle.Get(), SW_HIDE);
}

LRESULT THintWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      TPaintScope paint(window);
      RECT client{};
      GetClientRect(window, &client);
      FillRect(paint.Dc(), &client, GetSysColorBrush(COLOR_INFOBK));
      const HGDIOBJ old = FFont ? SelectObject(paint.Dc(), FFont.Get()) : nullptr;
      SetBkMode(paint.Dc(), TRANSPARENT);
      SetTextColor(paint.Dc(), GetSysColor(COLOR_INFOTEXT));
      RECT text{client.left + Padding, client.top + Padding, client.right - Padding, client.bottom - Padding};
      DrawTextW(paint.Dc(), FText.c_str(), static_cast<int>(FText.size()), &text, DT_NOPREFIX);
      if (old) SelectObject(paint.Dc(), old);
      return 0;
    }
    case WM_NCHITTEST:
      // The mouse goes through to whatever lies beneath.
      return HTTRANSPARENT;
    // A click must not take activation away from the window in use.
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace plat::win32
