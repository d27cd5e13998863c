#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "x11/Window.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

namespace {
constexpr long NetWmStateRemove = 0;
constexpr long NetWmStateAdd = 1;
constexpr long SourceApplication = 1;
}  // namespace

void TX11Window::WriteStateProperty() {
  const TAtoms& atoms = FPlatform->Display().Atoms();
  if (FStayOnTop) {
    const long above = static_cast<long>(atoms.NetWmStateAbove);
    XChangeProperty(FDisplay, FHandle.Get(), atoms.NetWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&above), 1);
  } else {
    XDeleteProperty(FDisplay, FHandle.Get(), atoms.NetWmState);
  }
}

void TX11Window::SetStayOnTop(bool onTop) {
  if (!FPlatform) return;
  FStayOnTop = onTop;
  TDisplay& display = FPlatform->Display();
  if (!FVisible) {
    // Read by the window manager when the window is mapped.
    WriteStateProperty();
    return;
  }
  // A managed window's state belongs to the window manager: ask it.
  SendRootMessage(display, FHandle.Get(), display.Atoms().NetWmState, onTop ? NetWmStateAdd : NetWmStateRemove,
                  static_cast<long>(display.Atoms().NetWmStateAbove), 0, SourceApplication);
  // Without a window manager nobody answers; at least come to the front.
  if (onTop) XRaiseWindow(FDisplay, FHandle.Get());
  XFlush(FDisplay);
}

void TX11Window::SetIcon(const TPixelBuffer& icon) {
  if (!FPlatform || icon.Width <= 0 || icon.Height <= 0) return;
  // Format-32 properties travel as longs, whatever their width on this machine.
  std::vector<long> data;
  data.reserve(2 + icon.Pixels.size());
  data.push_back(icon.Width);
  data.push_back(icon.Height);
  for (uint32_t pixel : icon.Pixels) data.push_back(static_cast<long>(pixel));
  XChangeProperty(FDisplay, FHandle.Get(), FPlatform->Display().Atoms().NetWmIcon, XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                  static_cast<int>(data.size()));
}

void TX11Window::Minimise() {
  if (FPlatform) XIconifyWindow(FDisplay, FHandle.Get(), FPlatform->Display().ScreenNumber());
}

}  // namespace plat::x11
