/*
 * Turns a raw monitor list into one with a single primary, then answers questions of place from
 * it. MonitorAreaAt falls back on the primary's area through PrimaryMonitorOf, and PopupPlace fits
 * a popup into whatever area it is given.
 */
#include <algorithm>
#include <cstdint>

#include "Platform.h"

namespace plat {

std::vector<TMonitor> WithOnePrimary(std::vector<TMonitor> monitors) {
  std::erase_if(monitors, [](const TMonitor& m) { return m.Bounds.Empty(); });
  auto primary = std::find_if(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Primary; });
  if (primary == monitors.end())
    primary = std::find_if(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Bounds.Contains(0, 0); });
  // An empty list has begin() equal to end(), so nothing is marked below.
  if (primary == monitors.end()) primary = monitors.begin();
  for (auto it = monitors.begin(); it != monitors.end(); ++it) it->Primary = it == primary;
  return monitors;
}

TMonitor PrimaryMonitorOf(const std::vector<TMonitor>& monitors) {
  auto primary = std::find_if(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Primary; });
  return primary == monitors.end() ? TMonitor{} : *primary;
}

TRect MonitorAreaAt(const std::vector<TMonitor>& monitors, int x, int y) {
  for (const TMonitor& monitor : monitors)
    if (monitor.Bounds.Contains(x, y)) return monitor.Bounds;
  return PrimaryMonitorOf(monitors).Bounds;
}

TPoint PopupPlace(const TRect& area, int x, int y, int width, int height) {
  // In 64 bits: a point near the end of the int range must not wrap round.
  const auto place = [](int64_t at, int64_t size, int64_t first, int64_t end) {
    // In an area from 0 to 1920, a popup 200 wide at 1800 flips to 1600; at 2000 it is held to
    // 1720.
    if (at + size > end) at = std::min(at - size, end - size);
    return static_cast<int>(std::max(at, first));
  };
  return {place(x, width, area.Left, area.Right), place(y, height, area.Top, area.Bottom)};
}

}  // namespace plat
