/* Holds the keyboard grabbed, as another client busy with its own menu would, until its
 * standard input closes. Prints "held" once the grab is in place. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) return 2;
  if (XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
      GrabSuccess)
    return 1;
  XSync(display, False);
  puts("held");
  fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
