#pragma once

#include <X11/Xlib.h>

#include <utility>

namespace plat::x11 {

// Owns one server resource (a window, colour map or pixmap); frees it once.
template <int (*Free)(::Display*, XID)>
class TXidHandle {
 public:
  TXidHandle() = default;
  TXidHandle(::Display* display, XID id) : FDisplay(display), FId(id) {}
  ~TXidHandle() { Reset(); }
  TXidHandle(TXidHandle&& other) noexcept : FDisplay(other.FDisplay), FId(std::exchange(other.FId, 0)) {}
  TXidHandle& operator=(TXidHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      FDisplay = other.FDisplay;
      FId = std::exchange(other.FId, 0);
    }
    return *this;
  }
  TXidHandle(const TXidHandle&) = delete;
  TXidHandle& operator=(const TXidHandle&) = delete;

  XID Get() const { return FId; }
  explicit operator bool() const { return FId != 0; }
  // Someone else freed it (a window destroyed by another client): forget it without a request.
  void Forget() { FId = 0; }
  void Reset() {
    if (FId) Free(FDisplay, FId);
    FId = 0;
  }

 private:
  ::Display* FDisplay = nullptr;
  XID FId = 0;
};

using TWindowHandle = TXidHandle<XDestroyWindow>;
using TColormapHandle = TXidHandle<XFreeColormap>;
using TPixmapHandle = TXidHandle<XFreePixmap>;

}  // namespace plat::x11
