#include "x11/ErrorTrap.h"

namespace plat::x11 {

namespace {
// The innermost open trap. Xlib calls error handlers on the thread that reads the
// connection, which is the GUI thread, where traps live.
TErrorTrap* GOpen = nullptr;
}  // namespace

TErrorTrap::TErrorTrap(::Display* display) : FDisplay(display) {
  // Errors of earlier requests belong to whoever made them, not to this trap.
  XSync(FDisplay, False);
  FOuter = GOpen;
  GOpen = this;
  FPrevious = XSetErrorHandler(&TErrorTrap::Catch);
}

TErrorTrap::~TErrorTrap() {
  XSync(FDisplay, False);
  XSetErrorHandler(FPrevious);
  GOpen = FOuter;
}

bool TErrorTrap::Failed() {
  XSync(FDisplay, False);
  return FFailed;
}

int TErrorTrap::Catch(::Display* display, XErrorEvent* error) {
  if (GOpen && GOpen->FDisplay == display) {
    GOpen->FFailed = true;
    return 0;
  }
  // Not ours to catch: the handler the trap replaced reports it.
  return GOpen && GOpen->FPrevious ? GOpen->FPrevious(display, error) : 0;
}

}  // namespace plat::x11
