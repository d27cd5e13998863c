/* memory_follow X Y: with the gauge's window at X, Y on the screen, takes a tenth of the
 * machine's available memory (at most 2 GiB), touches every page of it, then frees it, and
 * checks each time that the memory bar shows what /proc/meminfo now says within a second.
 * Exit 0 when it did, 1 when not, 77 when this machine cannot show it.
 *
 * The pixels are read straight from the X server, many times a second, so the time it takes
 * to notice is small next to the second the gauge is given. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static double now_s(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static unsigned long long meminfo_kb(const char* key) {
  FILE* f = fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  unsigned long long value = 0;
  size_t len = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, len) == 0 && line[len] == ':') value = strtoull(line + len + 1, NULL, 10);
  fclose(f);
  return value;
}

/* The gauge's level for the figures at hand: the share in use in twentieths, halves to even. */
static int level_now(void) {
  const double total = (double)meminfo_kb("MemTotal");
  double avail = (double)meminfo_kb("MemAvailable");
  if (avail > total) avail = total;
  return (int)nearbyint(20 - avail / total * 100 * 0.05 * 4);
}

/* What the bar shows for that level: segment 1 stays lit below it, all twenty above. */
static int shown_level(void) {
  const int level = level_now();
  return level < 1 ? 1 : level > 20 ? 20 : level;
}

static Display* dpy;
static int bar_x, bar_y;

/* Lit segments of the memory bar: pure green in the middle of a segment. */
static int lit_segments(void) {
  XImage* row = XGetImage(dpy, DefaultRootWindow(dpy), bar_x, bar_y, 7 * 20, 1, AllPlanes, ZPixmap);
  if (!row) return -1;
  int lit = 0;
  for (int i = 0; i < 20; ++i) {
    const unsigned long p = XGetPixel(row, 7 * i + 3, 0);
    if ((p & 0xff00ffUL) == 0 && (p & 0xff00UL) != 0) ++lit;
  }
  XDestroyImage(row);
  return lit;
}

/* Waits until the bar shows the level /proc/meminfo gives; returns the seconds it took, or a
 * negative number when it did not within the deadline. */
static double wait_for_bar(double deadline_s, int* shown) {
  const double start = now_s();
  for (;;) {
    const int level = shown_level();
    *shown = lit_segments();
    if (*shown == level) return now_s() - start;
    if (now_s() - start > deadline_s) {
      fprintf(stderr, "memory_follow: the bar shows %d segments, the figures give %d\n", *shown, level);
      return -1;
    }
    usleep(5000);
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: memory_follow X Y\n");
    return 2;
  }
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "memory_follow: cannot open the display\n");
    return 1;
  }
  bar_x = atoi(argv[1]) + 108;
  bar_y = atoi(argv[2]) + 72 + 7;

  const unsigned long long total = meminfo_kb("MemTotal") * 1024ULL;
  unsigned long long size = meminfo_kb("MemAvailable") * 1024ULL / 10;
  if (size > (2ULL << 30)) size = 2ULL << 30;
  const double move = (double)size / (double)total * 20;
  const int before_level = level_now();
  if (before_level > 17 || move < 1) {
    /* Too little room to climb, or so much memory that the share taken is under a segment. */
    printf("SKIP: memory level %d, %.2f segments to take\n", before_level, move);
    return 77;
  }
  int before;
  /* The window has only just appeared: a generous wait for its first ticks. */
  if (wait_for_bar(20, &before) < 0) return 1;
  /* Other programs may take or free memory while this one does: a take that the figures do not
   * show as the size taken is tried again, a few times. The bar must match the figures always. */
  char* block = MAP_FAILED;
  for (int attempt = 1;; ++attempt) {
    block = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
      perror("memory_follow: mmap");
      return 1;
    }
    const long page = sysconf(_SC_PAGESIZE);
    for (unsigned long long at = 0; at < size; at += (unsigned long long)page) block[at] = 1;

    int during;
    const double up = wait_for_bar(1, &during);
    if (up < 0) return 1;
    printf("%llu MiB taken: %d -> %d segments (about %.1f expected), shown after %.0f ms\n", size >> 20,
           before, during, move, up * 1000);
    if (fabs(during - before - move) <= 1.5) break;
    if (attempt == 5) {
      fprintf(stderr, "memory_follow: moved by %d segments where %.1f were expected\n", during - before, move);
      return 1;
    }
    printf("other programs moved the figures meanwhile: again\n");
    munmap(block, size);
    if (wait_for_bar(1, &before) < 0) return 1;
  }

  munmap(block, size);
  int after;
  const double down = wait_for_bar(1, &after);
  if (down < 0) return 1;
  printf("freed: %d segments, shown after %.0f ms\n", after, down * 1000);
  if (abs(after - before) > 1) {
    fprintf(stderr, "memory_follow: %d segments after freeing, %d before\n", after, before);
    return 1;
  }
  XCloseDisplay(dpy);
  return 0;
}
