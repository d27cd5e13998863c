/* The least a process can spend on being woken periodically: a loop that only sleeps in
 * poll. It draws one frame so the probe sees it start. Compared with the gauge, it shows how
 * much of the gauge's cost is the wake-up itself rather than the work of a tick.
 *
 *   tickfloor 10     woken every 10 ms
 *   tickfloor grid   woken on each tick of a 64 Hz grid of the monotonic clock, waiting as
 *                    the gauge's loop does (poll, rounded up to whole milliseconds)
 */
#include <X11/Xlib.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static unsigned long long now_us(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (unsigned long long)ts.tv_sec * 1000000ULL + (unsigned long long)ts.tv_nsec / 1000ULL;
}

int main(int argc, char** argv) {
  const int grid = argc > 1 && strcmp(argv[1], "grid") == 0;
  const int period_ms = argc > 1 && !grid ? atoi(argv[1]) : 10;
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) return 1;
  Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 16, 16, 0, 0, 0);
  XSelectInput(dpy, w, ExposureMask);
  XMapWindow(dpy, w);
  XEvent ev;
  do XNextEvent(dpy, &ev);
  while (ev.type != Expose);
  XFillRectangle(dpy, w, DefaultGC(dpy, DefaultScreen(dpy)), 0, 0, 16, 16);
  XFlush(dpy);
  if (!grid)
    for (;;) poll(NULL, 0, period_ms);
  const unsigned long long tick = 15625;
  for (;;) {
    const unsigned long long now = now_us();
    const unsigned long long next = (now / tick + 1) * tick;
    poll(NULL, 0, (int)((next - now + 999) / 1000));
  }
}
