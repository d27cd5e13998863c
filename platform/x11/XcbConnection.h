#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace plat::x11 {

// The XCB connection Xlib speaks through, for the requests sent beside Xlib's own. Null only
// when it cannot be found.
xcb_connection_t* XcbConnectionOf(Display* display);

}  // namespace plat::x11
