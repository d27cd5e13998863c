#include "x11/KeepAbove.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "x11/ErrorTrap.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

TKeepAbove::TKeepAbove(TX11Platform& platform, ::Window window) : FPlatform(platform), FWindow(window) {
  TDisplay& display = platform.Display();
  // Maps, moves and restacks of every top-level window arrive here.
  XSelectInput(display.Get(), display.Root(), SubstructureNotifyMask);
  platform.Loop().Register(display.Root(), this);
}

TKeepAbove::~TKeepAbove() {
  TDisplay& display = FPlatform.Display();
  FPlatform.Loop().Unregister(display.Root());
  XSelectInput(display.Get(), display.Root(), NoEventMask);
}

void TKeepAbove::HandleEvent(XEvent& event) {
  if (event.type == MapNotify || event.type == ConfigureNotify || event.type == CirculateNotify) Restack();
}

bool TKeepAbove::Ordinary(::Window other) const {
  ::Display* dpy = FPlatform.Display().Get();
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(dpy, other, &attributes) || attributes.map_state != IsViewable ||
      attributes.override_redirect || attributes.c_class != InputOutput)
    return false;
  // Our own dialogs belong above us, as a window manager would keep them.
  ::Window owner = None;
  if (XGetTransientForHint(dpy, other, &owner) && owner == FWindow) return false;
  // Another window that stays on top shares the band with us; fighting it would never end.
  const TAtoms& atoms = FPlatform.Display().Atoms();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool above = false;
  if (XGetWindowProperty(dpy, other, atoms.NetWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data && type == XA_ATOM && format == 32) {
    const auto* states = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !above; ++i) above = states[i] == atoms.NetWmStateAbove;
  }
  if (data) XFree(data);
  return !above;
}

void TKeepAbove::Restack() {
  TDisplay& display = FPlatform.Display();
  if (display.WmRunning()) return;  // its layers do this job
  ::Display* dpy = display.Get();
  // Other clients' windows may go at any moment, between any two of these requests.
  TErrorTrap trap(dpy);
  XWindowAttributes own{};
  if (!XGetWindowAttributes(dpy, FWindow, &own) || own.map_state != IsViewable) return;
  ::Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, display.Root(), &root, &parent, &children, &count)) return;
  // Bottom to top: the highest ordinary window above ours.
  ::Window highest = None;
  bool ownSeen = false;
  for (unsigned int i = 0; i < count; ++i) {
    if (children[i] == FWindow)
      ownSeen = true;
    else if (ownSeen && Ordinary(children[i]))
      highest = children[i];
  }
  if (children) XFree(children);
  if (highest == None) return;
  // Just above it, not to the very top: menus and tooltips above it stay above us.
  XWindowChanges changes{};
  changes.sibling = highest;
  changes.stack_mode = Above;
  XConfigureWindow(dpy, FWindow, CWSibling | CWStackMode, &changes);
}

}  // namespace plat::x11
