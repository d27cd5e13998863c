// The monitors of an X display.
#pragma once

#include <vector>

#include "Platform.h"
#include "x11/Display.h"

namespace plat::x11 {

// RandR 1.5's monitors, else Xinerama's screens, else the root window as one monitor.
std::vector<TMonitor> QueryMonitors(TDisplay& display);

}  // namespace plat::x11
