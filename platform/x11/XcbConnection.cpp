#include "x11/XcbConnection.h"

#include <X11/Xlibint.h>
#include <dlfcn.h>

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

}  // namespace plat::x11
