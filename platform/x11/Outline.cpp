#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <vector>

#include "x11/Window.h"
#include "x11/X11Platform.h"

namespace plat::x11 {

void TX11Window::SetOutline(const std::vector<TPoint>& polygon) {
  if (!FPlatform || !FPlatform->Display().HasShape()) return;
  FOutline.clear();
  if (polygon.size() >= 3)
    for (const TRect& r : RasterisePolygon(polygon))
      FOutline.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top),
                          static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())});
  ApplyOutline();
}

void TX11Window::ApplyOutline() {
  const ::Window window = FHandle.Get();
  if (FOutline.empty()) {
    // No outline: back to the plain rectangle.
    XShapeCombineMask(FDisplay, window, ShapeBounding, 0, 0, None, ShapeSet);
    if (FPlatform->Display().HasInputShape()) XShapeCombineMask(FDisplay, window, ShapeInput, 0, 0, None, ShapeSet);
    return;
  }
  XShapeCombineRectangles(FDisplay, window, ShapeBounding, 0, 0, FOutline.data(), static_cast<int>(FOutline.size()),
                          ShapeSet, Unsorted);
  // Clicks in the cut-out part go to whatever is below, as they do on screen.
  if (FPlatform->Display().HasInputShape())
    XShapeCombineRectangles(FDisplay, window, ShapeInput, 0, 0, FOutline.data(), static_cast<int>(FOutline.size()),
                            ShapeSet, Unsorted);
}

}  // namespace plat::x11
