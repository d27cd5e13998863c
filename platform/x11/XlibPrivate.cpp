#include "x11/XlibPrivate.h"

#include <X11/Xlibint.h>
#include <dlfcn.h>

#include <cstring>

namespace plat::x11 {

xcb_connection_t* XcbConnectionOf(Display* display) {
  // Xlib keeps the connection as the first field of its XCB part, where XGetXCBConnection
  // reads it. Taken from there, the start spares loading a library for that one function
  // (some 30 µs); the descriptor tells whether it is Xlib's connection.
  if (const auto* first = reinterpret_cast<xcb_connection_t* const*>(display->xcb))
    if (xcb_connection_t* connection = *first;
        connection && xcb_get_file_descriptor(connection) == ConnectionNumber(display))
      return connection;
  // Any other layout: ask the library that knows it.
  static xcb_connection_t* (*get)(Display*) = [] {
    void* library = dlopen("libX11-xcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    return library ? reinterpret_cast<xcb_connection_t* (*)(Display*)>(dlsym(library, "XGetXCBConnection"))
                   : nullptr;
  }();
  return get ? get(display) : nullptr;
}

bool QueueRequest(Display* display, uint8_t major, uint8_t minor, std::span<const uint8_t> fixed,
                  std::span<const uint8_t> more) {
  const size_t size = fixed.size() + more.size();
  if (fixed.size() < 4 || fixed.size() % 4 || (size + 3) / 4 > 0xFFFF) return false;
  LockDisplay(display);
  auto* request = static_cast<uint8_t*>(_XGetRequest(display, major, fixed.size()));
  std::memcpy(request + 4, fixed.data() + 4, fixed.size() - 4);
  request[1] = minor;
  const auto length = static_cast<uint16_t>((size + 3) / 4);
  std::memcpy(request + 2, &length, sizeof length);
  if (!more.empty()) Data(display, reinterpret_cast<const char*>(more.data()), static_cast<long>(more.size()));
  UnlockDisplay(display);
  // What SyncHandle does, which names its display dpy: a synchronised display sends at once.
  if (display->synchandler) (*display->synchandler)(display);
  return true;
}

}  // namespace plat::x11
