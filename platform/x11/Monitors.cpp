/*
 * Lists the monitors by asking RandR, then Xinerama, then falling back on the size of the whole
 * screen. Each query answers with an empty list when its extension cannot serve, which is what
 * moves QueryMonitors on to the next, and the last step ensures that callers get at least one
 * monitor.
 */
#include "x11/Monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace plat::x11 {

namespace {

std::vector<TMonitor> RandrMonitors(TDisplay& display) {
  ::Display* dpy = display.Get();
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy, &event, &error) || !XRRQueryVersion(dpy, &major, &minor)) return {};
  // XRRGetMonitors needs version 1.5: 1.4 is turned away here, while 1.5 and 2.0 pass.
  if (major < 1 || (major == 1 && minor < 5)) return {};
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(dpy, display.Root(), True, &count);
  std::vector<TMonitor> monitors;
  // A null result skips the loop and leaves the list empty. Origin plus size gives the far edges:
  // a monitor 1920 wide at x 1920 spans 1920 to 3840.
  for (int i = 0; info && i < count; ++i)
    monitors.push_back({{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height},
                        info[i].primary != 0});
  if (info) XRRFreeMonitors(info);
  return monitors;
}

std::vector<TMonitor> XineramaMonitors(TDisplay& display) {
  ::Display* dpy = display.Get();
  int event = 0, error = 0;
  // The extension can be present without being active, so both are checked.
  if (!XineramaQueryExtension(dpy, &event, &error) || !XineramaIsActive(dpy)) return {};
  int count = 0;
  XineramaScreenInfo* info = XineramaQueryScreens(dpy, &count);
  std::vector<TMonitor> monitors;
  // Screen 0 is the one desktops treat as the main one.
  for (int i = 0; info && i < count; ++i)
    monitors.push_back({{info[i].x_org, info[i].y_org, info[i].x_org + info[i].width, info[i].y_org + info[i].height},
                        i == 0});
  if (info) XFree(info);
  return monitors;
}

}  // namespace

std::vector<TMonitor> QueryMonitors(TDisplay& display) {
  std::vector<TMonitor> monitors = WithOnePrimary(RandrMonitors(display));
  if (monitors.empty()) monitors = WithOnePrimary(XineramaMonitors(display));
  if (monitors.empty())
    monitors = {{{0, 0, XDisplayWidth(display.Get(), display.ScreenNumber()),
                  XDisplayHeight(display.Get(), display.ScreenNumber())},
                 true}};
  return monitors;
}

}  // namespace plat::x11
