#pragma once

#include <X11/Xlib.h>

#include <utility>

namespace plat::x11 {

// Owns one X window; destroys it once.
class TWindowHandle {
 public:
  TWindowHandle() = default;
  TWindowHandle(::Display* display, ::Window window) : FDisplay(display), FWindow(window) {}
  ~TWindowHandle() { Reset(); }
  TWindowHandle(TWindowHandle&& other) noexcept
      : FDisplay(other.FDisplay), FWindow(std::exchange(other.FWindow, 0)) {}
  TWindowHandle& operator=(TWindowHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      FDisplay = other.FDisplay;
      FWindow = std::exchange(other.FWindow, 0);
    }
    return *this;
  }
  TWindowHandle(const TWindowHandle&) = delete;
  TWindowHandle& operator=(const TWindowHandle&) = delete;

  ::Window Get() const { return FWindow; }
  // The window was destroyed by someone else: forget it without a request.
  void Forget() { FWindow = 0; }
  void Reset() {
    if (FWindow) XDestroyWindow(FDisplay, FWindow);
    FWindow = 0;
  }

 private:
  ::Display* FDisplay = nullptr;
  ::Window FWindow = 0;
};

// Owns one colormap; frees it once.
class TColormapHandle {
 public:
  TColormapHandle() = default;
  TColormapHandle(::Display* display, Colormap colormap) : FDisplay(display), FColormap(colormap) {}
  ~TColormapHandle() { Reset(); }
  TColormapHandle(TColormapHandle&& other) noexcept
      : FDisplay(other.FDisplay), FColormap(std::exchange(other.FColormap, 0)) {}
  TColormapHandle& operator=(TColormapHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      FDisplay = other.FDisplay;
      FColormap = std::exchange(other.FColormap, 0);
    }
    return *this;
  }
  TColormapHandle(const TColormapHandle&) = delete;
  TColormapHandle& operator=(const TColormapHandle&) = delete;

  Colormap Get() const { return FColormap; }
  void Reset() {
    if (FColormap) XFreeColormap(FDisplay, FColormap);
    FColormap = 0;
  }

 private:
  ::Display* FDisplay = nullptr;
  Colormap FColormap = 0;
};

}  // namespace plat::x11
