#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

#include "x11/ErrorTrap.h"
#include "x11/KeepAbove.h"
#include "x11/Window.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

namespace {
constexpr long NetWmStateRemove = 0;
constexpr long NetWmStateAdd = 1;
// How long after the map the window manager's moves count as its placement.
constexpr uint32_t PlaceSettleMs = 1000;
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
  if (!display.WmRunning()) {
    // Nobody manages the window: the state is ours to write and ours to keep. The
    // property also tells a window manager that starts later.
    WriteStateProperty();
    if (!onTop) {
      FKeepAbove.reset();
    } else {
      if (!FKeepAbove) FKeepAbove = std::make_unique<TKeepAbove>(*FPlatform, FHandle.Get());
      FKeepAbove->Restack();
    }
  } else if (!FVisible) {
    // Read by the window manager when the window is mapped.
    WriteStateProperty();
  } else {
    // A managed window's state belongs to the window manager: ask it.
    SendRootMessage(display, FHandle.Get(), display.Atoms().NetWmState, onTop ? NetWmStateAdd : NetWmStateRemove,
                    static_cast<long>(display.Atoms().NetWmStateAbove), 0, SourceApplication);
  }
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
  if (!FPlatform) return;
  TDisplay& display = FPlatform->Display();
  if (display.WmRunning()) {
    XIconifyWindow(FDisplay, FHandle.Get(), display.ScreenNumber());
    return;
  }
  // Nobody would act on the request above: hide the window ourselves, marked iconic
  // rather than withdrawn. Whoever maps it again (xdotool windowmap, say) restores it,
  // in its place, with its outline; Mapped() puts the rest back.
  WriteWmState(IconicState);
  XUnmapWindow(FDisplay, FHandle.Get());
  if (FHint) ShowHint("", 0, 0);
}

void TX11Window::Mapped() {
  FMapped = true;
  // With a window manager, WM_STATE and the stacking are its business.
  const bool managed = FPlatform->Display().WmRunning();
  if (FPlacing && !managed) {
    // Nobody to put it anywhere else.
    EndPlacing();
  } else if (FPlacing) {
    TErrorTrap trap(FDisplay);
    int left = 0, top = 0;
    ::Window child = 0;
    if (XTranslateCoordinates(FDisplay, FHandle.Get(), FPlatform->Display().Root(), 0, 0, &left, &top, &child) &&
        !trap.Failed())
      Placed(left, top);
    // Some window managers place the window only after they have mapped it (awesome's
    // placement rules): what they do in the next moment is theirs, not the user's. Events
    // still waiting when the moment is over (a starved process) are read as part of it.
    if (!FPlaceTimer && FPlacing)
      FPlaceTimer = FPlatform->Loop().SetTimer(PlaceSettleMs, [this] {
        if (XEventsQueued(FDisplay, QueuedAfterReading) == 0) EndPlacing();
      });
    // Its frame takes the window's shape when told of it, and one that resizes its border as
    // it takes the window (awesome, told to draw none) leaves the frame a full rectangle
    // unless told once more.
    if (FPlatform->Display().HasShape()) ApplyOutline();
  }
  if (managed) return;
  WriteWmState(NormalState);
  if (FKeepAbove) FKeepAbove->Restack();
}

// A window manager may place the window elsewhere than asked: as if it had the border and
// title left off it (i3, fvwm), or by rules of its own (awesome's, away from other windows;
// sway's, centred). The window asks once more for its place, which most then grant; the
// place they chose is not saved, so that one that refuses cannot make the window creep from
// start to start, nor lose the place the user left it at.
void TX11Window::Placed(int left, int top) {
  if (left == FAskedLeft && top == FAskedTop) {
    FHeldPlace.reset();
    return;
  }
  FHeldPlace = TPoint{left, top};
  // Once: one that refuses would refuse again.
  if (FPlaceAsked || !FMapped) return;
  FPlaceAsked = true;
  XMoveWindow(FDisplay, FHandle.Get(), FAskedLeft, FAskedTop);
  XFlush(FDisplay);
}

void TX11Window::EndPlacing() {
  FPlacing = false;
  if (FPlaceTimer) FPlatform->Loop().KillTimer(FPlaceTimer);
  FPlaceTimer = 0;
}

void TX11Window::WriteWmState(long state) {
  const Atom wmState = FPlatform->Display().Atoms().WmState;
  const long data[2] = {state, None};  // state, icon window
  XChangeProperty(FDisplay, FHandle.Get(), wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data), 2);
}

}  // namespace plat::x11
