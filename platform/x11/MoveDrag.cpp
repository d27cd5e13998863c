#include <X11/Xlib.h>

#include "x11/ErrorTrap.h"
#include "x11/Window.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

namespace {
constexpr long NetWmMoveResizeMove = 8;
}  // namespace

void TX11Window::BeginMoveDrag() {
  if (!FPlatform || FDragging) return;
  TDisplay& display = FPlatform->Display();
  // A button already up ends the move before it starts: that was a click.
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  XQueryPointer(FDisplay, FHandle.Get(), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  if (!(mask & Button1Mask)) return;

  // The pointer may have moved on since the press: both moves measure from the press, so
  // that the window ends where the pointer is released, as far from it as at the press.
  if (display.WmSupports(display.Atoms().NetWmMoveResize) && Managed()) {
    // The window manager can only take the pointer once our implicit grab is gone.
    XUngrabPointer(FDisplay, CurrentTime);
    SendRootMessage(display, FHandle.Get(), display.Atoms().NetWmMoveResize, FPressX, FPressY,
                    NetWmMoveResizeMove, Button1, SourceApplication);
    XFlush(FDisplay);
    return;
  }
  // No window manager to ask, or one told to leave this window alone: follow the pointer
  // ourselves until the button comes up.
  const TPoint at = FHeldPlace.value_or(TPoint{FLeft, FTop});
  FDragX = FPressX - at.X;
  FDragY = FPressY - at.Y;
  if (XGrabPointer(FDisplay, FHandle.Get(), False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                   GrabModeAsync, None, None, CurrentTime) == GrabSuccess)
    FDragging = true;
}

bool TX11Window::Managed() {
  // A window manager marks the windows it manages with WM_STATE as it takes them.
  TErrorTrap trap(FDisplay);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom wmState = FPlatform->Display().Atoms().WmState;
  const bool found = XGetWindowProperty(FDisplay, FHandle.Get(), wmState, 0, 2, False, wmState, &type, &format,
                                        &count, &after, &data) == Success &&
                     type == wmState && !trap.Failed();
  if (data) XFree(data);
  return found;
}

bool TX11Window::HandleDragEvent(XEvent& event) {
  switch (event.type) {
    case MotionNotify: {
      while (XCheckTypedWindowEvent(FDisplay, FHandle.Get(), MotionNotify, &event)) {
      }
      const int left = event.xmotion.x_root - FDragX, top = event.xmotion.y_root - FDragY;
      if (left == FLeft && top == FTop) return true;
      FHeldPlace.reset();
      FLeft = left;
      FTop = top;
      SetSizeHints();
      XMoveWindow(FDisplay, FHandle.Get(), left, top);
      FEvents.Moved(left, top);
      return true;
    }
    case ButtonRelease:
      // The release ends the move and, as with a system move, is not a click.
      if (event.xbutton.button == Button1) EndDrag();
      return true;
    case ButtonPress:
      return true;
    default:
      return false;
  }
}

void TX11Window::EndDrag() {
  FDragging = false;
  XUngrabPointer(FDisplay, CurrentTime);
  XFlush(FDisplay);
}

}  // namespace plat::x11
