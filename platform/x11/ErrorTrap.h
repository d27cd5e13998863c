#pragma once

#include <X11/Xlib.h>

namespace plat::x11 {

// Catches the errors of requests that may fail for reasons outside our control: requests on
// other clients' windows, which may vanish at any moment, or on one of ours that may not be
// viewable yet. Any other X error is a bug, and the display's own handler reports it.
// Opening and closing a trap each wait for the server (XSync), so that every error is
// charged to the requests it belongs to.
class TErrorTrap {
 public:
  explicit TErrorTrap(::Display* display);
  ~TErrorTrap();
  TErrorTrap(const TErrorTrap&) = delete;
  TErrorTrap& operator=(const TErrorTrap&) = delete;

  // Whether a request made since the trap opened has failed.
  bool Failed();

 private:
  static int Catch(::Display* display, XErrorEvent* error);

  ::Display* FDisplay;
  XErrorHandler FPrevious = nullptr;
  TErrorTrap* FOuter = nullptr;
  bool FFailed = false;
};

}  // namespace plat::x11
