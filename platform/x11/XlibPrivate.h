#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <span>

namespace plat::x11 {

// What reaches past Xlib's public calls, as Xlib's own extension libraries do.

// The XCB connection Xlib speaks through, for the requests sent beside Xlib's own. Null only
// when it cannot be found.
xcb_connection_t* XcbConnectionOf(Display* display);

// Queues an extension request that has no reply behind Xlib's own requests, to go out with
// them: `fixed` is the request's fixed part, its first four bytes (opcodes and length) filled
// in here, `more` what follows it. False, and nothing queued, for one too long for a plain
// request's length.
bool QueueRequest(Display* display, uint8_t major, uint8_t minor, std::span<const uint8_t> fixed,
                  std::span<const uint8_t> more);

}  // namespace plat::x11
