// Owners of system handles: each closes its handle once, with the call that handle needs.
#pragma once

#include <utility>

#include "win32/Win32.h"

namespace plat::win32 {

// Move-only owner of one handle, whose zero value stands for none. The closer is a stateless
// functor created at the moment of closing, so it takes no room in the owner.
template <typename THandleType, typename TCloser>
class TOwned {
 public:
  TOwned() = default;
  explicit TOwned(THandleType handle) : FHandle(handle) {}
  ~TOwned() { Reset(); }
  TOwned(TOwned&& other) noexcept : FHandle(std::exchange(other.FHandle, THandleType{})) {}
  TOwned& operator=(TOwned&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.FHandle, THandleType{}));
    return *this;
  }
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;

  THandleType Get() const { return FHandle; }
  // Only the zero value counts as empty; INVALID_HANDLE_VALUE would test true and be passed to the
  // closer.
  explicit operator bool() const { return FHandle != THandleType{}; }
  // Closes the held handle before taking the new one, so the argument must not be the handle
  // already held.
  void Reset(THandleType handle = THandleType{}) {
    if (FHandle != THandleType{}) TCloser{}(FHandle);
    FHandle = handle;
  }
  // Hands the handle to someone who will free it (SetWindowRgn takes a region for good).
  THandleType Release() { return std::exchange(FHandle, THandleType{}); }

 private:
  THandleType FHandle{};
};

// DestroyWindow works only on the thread that created the window, so the owner has to be reset or
// destroyed there.
struct TWindowCloser {
  void operator()(HWND h) const { DestroyWindow(h); }
};
// DeleteObject fails on a bitmap still selected into a device context: select the old one back
// first.
struct TGdiCloser {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct TKernelCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
struct TKeyCloser {
  void operator()(HKEY h) const { RegCloseKey(h); }
};
// A menu assigned to a window is destroyed along with it, so ownership must be released at that
// point.
struct TMenuCloser {
  void operator()(HMENU h) const { DestroyMenu(h); }
};
struct TIconCloser {
  void operator()(HICON h) const { DestroyIcon(h); }
};

using TWindowHandle = TOwned<HWND, TWindowCloser>;
using TRegionHandle = TOwned<HRGN, TGdiCloser>;
using TBitmapHandle = TOwned<HBITMAP, TGdiCloser>;
using TKernelHandle = TOwned<HANDLE, TKernelCloser>;
using TKeyHandle = TOwned<HKEY, TKeyCloser>;
using TMenuHandle = TOwned<HMENU, TMenuCloser>;
using TIconHandle = TOwned<HICON, TIconCloser>;

// A device context borrowed from a window with GetDC.
class TWindowDc {
 public:
  explicit TWindowDc(HWND window) : FWindow(window), FDc(GetDC(window)) {}
  // ReleaseDC needs the window as well as the context, and must run on the thread that called
  // GetDC.
  ~TWindowDc() {
    if (FDc) ReleaseDC(FWindow, FDc);
  }
  TWindowDc(const TWindowDc&) = delete;
  TWindowDc& operator=(const TWindowDc&) = delete;
  HDC Get() const { return FDc; }

 private:
  HWND FWindow;
  HDC FDc;
};

// BeginPaint / EndPaint.
class TPaintScope {
 public:
  // BeginPaint validates the update region, which stops WM_PAINT from coming again; EndPaint needs
  // the same PAINTSTRUCT, hence the field.
  explicit TPaintScope(HWND window) : FWindow(window) { FDc = BeginPaint(window, &FPaint); }
  ~TPaintScope() { EndPaint(FWindow, &FPaint); }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  HDC Dc() const { return FDc; }
  const RECT& Area() const { return FPaint.rcPaint; }

 private:
  HWND FWindow;
  PAINTSTRUCT FPaint{};
  HDC FDc = nullptr;
};

}  // namespace plat::win32
