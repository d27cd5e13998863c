/* The least a process can spend on being woken every 10 ms: a loop that only sleeps in
 * poll. It draws one frame so the probe sees it start. Compared with the gauge, it shows how
 * much of the gauge's cost is the wake-up itself rather than the work of a tick. */
#include <X11/Xlib.h>
#include <poll.h>

int main(void) {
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
  for (;;) poll(NULL, 0, 10);
}
