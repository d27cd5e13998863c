/* Holds a grab as another client busy with its own menu would, and prints "held" once it is
 * in place.
 *   hold_grab           the keyboard, until standard input closes
 *   hold_grab pointer   the pointer, until a window is mapped on the screen and a moment after:
 *                       a client whose grab ends just after the gauge's menu first asks for one
 *   hold_grab probe     holds nothing: status 0 when another client has the pointer grabbed */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (!display) return 2;
  const Window root = DefaultRootWindow(display);
  if (argc > 1 && strcmp(argv[1], "probe") == 0) {
    const int result = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                    CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    return result == AlreadyGrabbed ? 0 : 1;
  }
  if (argc > 1 && strcmp(argv[1], "pointer") == 0) {
    XSelectInput(display, root, SubstructureNotifyMask);
    /* The click just sent may not be through yet: its press holds the pointer until its release. */
    const struct timespec pause = {0, 10000000L};
    int result = AlreadyGrabbed;
    for (int tries = 0; tries < 1000 && result == AlreadyGrabbed; ++tries) {
      result = XGrabPointer(display, root, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync,
                            None, None, CurrentTime);
      if (result == AlreadyGrabbed) nanosleep(&pause, NULL);
    }
    if (result != GrabSuccess) {
      fprintf(stderr, "hold_grab: the pointer grab failed (%d)\n", result);
      return 1;
    }
    XSync(display, False);
    puts("held");
    fflush(stdout);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    const struct timespec moment = {0, 100000000L};
    nanosleep(&moment, NULL);
    XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    puts("released");
    fflush(stdout);
    XCloseDisplay(display);
    return 0;
  }
  if (XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return 1;
  XSync(display, False);
  puts("held");
  fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
