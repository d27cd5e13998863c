/*
 * Lists the monitors, moving on to the next source whenever a list comes back empty; the last is
 * built from the screen's size, so the result is never empty.
 */
#include "x11/Monitors.h"

#include <X11/Xlib.h>

namespace plat::x11 {

std::vector<TMonitor> QueryMonitors(TDisplay& display) {
  std::vector<TMonitor> monitors = WithOnePrimary(display.Extensions().RandrMonitors());
  if (monitors.empty()) monitors = WithOnePrimary(display.Extensions().XineramaScreens());
  if (monitors.empty())
    monitors = {{{0, 0, XDisplayWidth(display.Get(), display.ScreenNumber()),
                  XDisplayHeight(display.Get(), display.ScreenNumber())},
                 true}};
  return monitors;
}

}  // namespace plat::x11
