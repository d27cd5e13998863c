#include <algorithm>

#include "Platform.h"

namespace plat {

std::vector<TMonitor> WithOnePrimary(std::vector<TMonitor> monitors) {
  std::erase_if(monitors, [](const TMonitor& m) { return m.Bounds.Empty(); });
  auto primary = std::find_if(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Primary; });
  if (primary == monitors.end())
    primary = std::find_if(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Bounds.Contains(0, 0); });
  if (primary == monitors.end()) primary = monitors.begin();
  for (auto it = monitors.begin(); it != monitors.end(); ++it) it->Primary = it == primary;
  return monitors;
}

}  // namespace plat
