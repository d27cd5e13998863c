#include <X11/Xlib.h>

#include <vector>

#include "x11/Window.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

void TX11Window::SetOutline(const std::vector<TPoint>& polygon) {
  if (!FPlatform || !FPlatform->Display().HasShape()) return;
  FOutline.clear();
  if (polygon.size() >= 3)
    for (const TRect& r : RasterisePolygon(polygon))
      FOutline.push_back({static_cast<int16_t>(r.Left), static_cast<int16_t>(r.Top), static_cast<uint16_t>(r.Width()),
                          static_cast<uint16_t>(r.Height())});
  ApplyOutline();
}

void TX11Window::ApplyOutline() {
  TDisplay& display = FPlatform->Display();
  const auto window = static_cast<xcb_window_t>(FHandle.Get());
  // Without an outline, the plain rectangle.
  display.Extensions().SetShape(window, ShapeBounding, FOutline);
  // Clicks in the cut-out part go to whatever is below, as they do on screen.
  if (display.HasInputShape()) display.Extensions().SetShape(window, ShapeInput, FOutline);
}

}  // namespace plat::x11
