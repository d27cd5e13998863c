/*
 * Shows tooltip text in one override-redirect window, created unmapped and reused from hint to
 * hint. TX11Window::ShowHint makes it on the first non-empty text; Show then splits and measures
 * the text, places the window on a monitor and maps it, or repaints it when it is already up.
 * Other repaints come as Expose events from the loop, and both paths draw from the stored FLines.
 */
#include "x11/Hint.h"

#include <algorithm>

#include "x11/Window.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

namespace {
constexpr int PadX = 4, PadY = 3, LineGap = 2;
}

THintWindow::THintWindow(TX11Platform& platform)
    : FPlatform(platform), FBackground(platform.Display(), 0xFFFFE1), FInk(platform.Display(), 0x000000) {
  TDisplay& display = platform.Display();
  XSetWindowAttributes attributes{};
  // Not managed: no frame, no focus, placed exactly.
  attributes.override_redirect = True;
  attributes.background_pixel = FBackground.Pixel();
  attributes.border_pixel = FInk.Pixel();
  attributes.save_under = True;
  attributes.event_mask = ExposureMask;
  FHandle = TWindowHandle(display.Get(), XCreateWindow(display.Get(), display.Root(), 0, 0, 1, 1, 1, CopyFromParent,
                                                       InputOutput, CopyFromParent,
                                                       CWOverrideRedirect | CWBackPixel | CWBorderPixel |
                                                           CWSaveUnder | CWEventMask,
                                                       &attributes));
  FGc = std::make_unique<TGc>(display.Get(), FHandle.Get());
  XSetForeground(display.Get(), FGc->Get(), FInk.Pixel());
  platform.Loop().Register(FHandle.Get(), this);
}

// The loop keeps a bare pointer to this sink, so it is dropped here, while FHandle still names the
// window.
THintWindow::~THintWindow() { FPlatform.Loop().Unregister(FHandle.Get()); }

void THintWindow::Show(const std::string& text, int screenX, int screenY) {
  if (text.empty()) {
    Hide();
    return;
  }
  // Hint texts are ASCII: the gauge's own font draws them, and no font library is loaded.
  const int scale = FPlatform.UiScale();
  FLines = SplitLines(text);
  int textWidth = 0;
  for (const auto& line : FLines) textWidth = std::max(textWidth, PixelCaptionWidth(line, scale));
  const TUiLengths ui(scale);
  FWidth = textWidth + 2 * ui.Px(PadX);
  // Each line brings a gap and the last one's is taken off: three lines give three heights and two
  // gaps, plus padding above and below.
  FHeight = static_cast<int>(FLines.size()) * (PixelCaptionHeight(scale) + ui.Px(LineGap)) - ui.Px(LineGap) +
            2 * ui.Px(PadY);
  // Keep it on the monitor it shows on, border included.
  const TRect area = MonitorAreaAt(FPlatform.Monitors(), screenX, screenY);
  // The 2 is the one-pixel border on both sides, which FWidth leaves out: with a right edge at
  // 1920 and FWidth 100, a hint asked for at 1900 lands at 1818. The outer max lets the left edge
  // win when the hint is too wide.
  const int x = std::max(area.Left, std::min(screenX, area.Right - FWidth - 2));
  const int y = std::max(area.Top, std::min(screenY, area.Bottom - FHeight - 2));
  ::Display* dpy = FPlatform.Display().Get();
  XMoveResizeWindow(dpy, FHandle.Get(), x, y, static_cast<unsigned>(FWidth), static_cast<unsigned>(FHeight));
  if (!FShown) {
    XMapRaised(dpy, FHandle.Get());
    FShown = true;
  } else {
    // Already mapped, so an Expose is not certain to come: the old text is cleared and the new
    // drawn here.
    XRaiseWindow(dpy, FHandle.Get());
    XClearWindow(dpy, FHandle.Get());
    Draw();
  }
  XFlush(dpy);
}

void THintWindow::Hide() {
  if (!FShown) return;
  FShown = false;
  XUnmapWindow(FPlatform.Display().Get(), FHandle.Get());
  XFlush(FPlatform.Display().Get());
}

void THintWindow::HandleEvent(XEvent& event) {
  // Expose events come in runs; count is 0 on the last, so one full redraw serves the run.
  if (event.type == Expose && event.xexpose.count == 0) Draw();
}

void THintWindow::Draw() {
  const int scale = FPlatform.UiScale();
  const TUiLengths ui(scale);
  int y = ui.Px(PadY);
  for (const auto& line : FLines) {
    DrawPixelCaption(FPlatform.Display().Get(), FHandle.Get(), FGc->Get(), ui.Px(PadX), y, scale, line);
    y += PixelCaptionHeight(scale) + ui.Px(LineGap);
  }
}

void TX11Window::ShowHint(const std::string& text, int screenX, int screenY) {
  if (!FPlatform) return;
  if (text.empty() && !FHint) return;
  if (!FHint) FHint = std::make_unique<THintWindow>(*FPlatform);
  const TPoint shift = PlaceShift();
  FHint->Show(text, screenX + shift.X, screenY + shift.Y);
}

}  // namespace plat::x11
