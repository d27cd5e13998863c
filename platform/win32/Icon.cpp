#include <utility>

#include "win32/Win32Platform.h"
#include "win32/Window.h"

namespace plat::win32 {

namespace {

HICON IconFromPixels(const TPixelBuffer& pixels) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = pixels.Width;
  header.bV5Height = -pixels.Height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_RGB;
  void* bits = nullptr;
  TWindowDc screen(nullptr);
  TBitmapHandle colour(CreateDIBSection(screen.Get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                        &bits, nullptr, 0));
  if (!colour || !bits) return nullptr;
  // The alpha in the colour bitmap decides what shows; the all-zero mask is only required.
  auto* out = static_cast<uint32_t*>(bits);
  for (size_t i = 0; i < pixels.Pixels.size(); ++i) {
    const uint32_t p = pixels.Pixels[i];
    out[i] = (p >> 24) == 0 ? 0 : p;
  }
  TBitmapHandle mask(CreateBitmap(pixels.Width, pixels.Height, 1, 1, nullptr));
  if (!mask) return nullptr;
  {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, mask.Get());
    PatBlt(dc, 0, 0, pixels.Width, pixels.Height, BLACKNESS);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.Get();
  info.hbmColor = colour.Get();
  // The icon gets copies of both bitmaps; ours go with their owners.
  return CreateIconIndirect(&info);
}

}  // namespace

void TWin32Window::SetIcon(const TPixelBuffer& icon) {
  if (!FHandle || icon.Width <= 0 || icon.Height <= 0 ||
      icon.Pixels.size() != static_cast<size_t>(icon.Width) * icon.Height)
    return;
  TIconHandle big(IconFromPixels(icon));
  if (!big) return;
  // One picture serves both sizes; the system scales it for the small one.
  TIconHandle small(CopyIcon(big.Get()));
  for (HWND window : {FHandle.Get(), FPlatform->Application().Handle()}) {
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  }
  // The old icons are freed only now, when no window shows them any more.
  FBigIcon = std::move(big);
  FSmallIcon = std::move(small);
}

}  // namespace plat::win32
