#include <vector>

#include "win32/Window.h"

namespace plat::win32 {

void TWin32Window::SetOutline(const std::vector<TPoint>& polygon) {
  if (!FHandle || polygon.size() < 3) return;
  std::vector<POINT> points;
  points.reserve(polygon.size());
  for (const TPoint& p : polygon) points.push_back({p.X, p.Y});
  TRegionHandle region(CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING));
  if (!region) return;
  // From here on the region is the system's: it frees it when replaced or with the window.
  if (SetWindowRgn(FHandle.Get(), region.Get(), TRUE)) region.Release();
}

}  // namespace plat::win32
