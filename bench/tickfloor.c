/* The least a process can spend on being woken periodically: a loop that only sleeps in
 * poll. It draws one frame so the probe sees it start. Compared with the gauge, it shows how
 * much of the gauge's cost is the wake-up itself rather than the work of a tick.
 *
 *   tickfloor 10     woken every 10 ms
 *   tickfloor grid   woken on each tick of a 64 Hz grid of the monotonic clock, waiting as
 *                    the gauge's loop did (poll, rounded up to whole milliseconds)
 *   tickfloor gauge  the gauge's own wake-ups and nothing else: the grid loop above, which
 *                    also watches its X connection, a wake-up descriptor and the descriptor
 *                    that takes the stop signals (so that a session's end can save the
 *                    window's place), and a worker at nice 5 that sleeps 200 ms, hands a tick
 *                    to the loop and waits until the loop has taken it (the processor gauge's
 *                    round trip)
 *   tickfloor gauge meminfo
 *                    the same, and each grid tick also reads /proc/meminfo once (one pread on
 *                    a descriptor kept open), as the memory gauge must: the least the gauge's
 *                    ticks can cost (the design floor)
 *   tickfloor gauge meminfo epoll
 *                    the same, with the three descriptors kept in an epoll set instead of
 *                    handed to poll at every wait: what the design floor costs waiting the
 *                    way the gauge's loop now waits
 */
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

static unsigned long long now_us(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (unsigned long long)ts.tv_sec * 1000000ULL + (unsigned long long)ts.tv_nsec / 1000ULL;
}

static int wake_fd;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed;
static int handed, taken;

static void* worker(void* unused) {
  (void)unused;
  setpriority(PRIO_PROCESS, (id_t)gettid(), 5);
  for (;;) {
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += 200 * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&lock);
    while (pthread_cond_timedwait(&changed, &lock, &until) == 0) {
    }
    ++handed;
    pthread_mutex_unlock(&lock);
    const uint64_t one = 1;
    if (write(wake_fd, &one, sizeof one) != sizeof one) abort();
    pthread_mutex_lock(&lock);
    while (taken != handed) pthread_cond_wait(&changed, &lock);
    pthread_mutex_unlock(&lock);
  }
  return NULL;
}

int main(int argc, char** argv) {
  const int gauge = argc > 1 && strcmp(argv[1], "gauge") == 0;
  const int grid = gauge || (argc > 1 && strcmp(argv[1], "grid") == 0);
  const int meminfo = gauge && argc > 2 && strcmp(argv[2], "meminfo") == 0 ? open("/proc/meminfo", O_RDONLY | O_CLOEXEC) : -1;
  const int use_epoll = meminfo >= 0 && argc > 3 && strcmp(argv[3], "epoll") == 0;
  static char status[1024]; /* what the gauge reads: the figures are in its first lines */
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
  if (!gauge)
    for (;;) {
      const unsigned long long now = now_us();
      const unsigned long long next = (now / tick + 1) * tick;
      poll(NULL, 0, (int)((next - now + 999) / 1000));
    }
  /* Blocked before the worker starts, so that it inherits the mask. */
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGHUP);
  const int stop_fd = pthread_sigmask(SIG_BLOCK, &stop, NULL) == 0 ? signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC) : -1;
  wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(&changed, &attr);
  pthread_t thread;
  if (stop_fd < 0 || wake_fd < 0 || pthread_create(&thread, NULL, worker, NULL) != 0) return 1;
  const int watched[3] = {ConnectionNumber(dpy), wake_fd, stop_fd};
  const int set = use_epoll ? epoll_create1(EPOLL_CLOEXEC) : -1;
  for (int i = 0; use_epoll && i < 3; ++i) {
    struct epoll_event interest = {.events = EPOLLIN, .data.u32 = (uint32_t)i};
    if (epoll_ctl(set, EPOLL_CTL_ADD, watched[i], &interest) != 0) return 1;
  }
  for (;;) {
    const unsigned long long now = now_us();
    const unsigned long long next = (now / tick + 1) * tick;
    const int timeout = (int)((next - now + 999) / 1000);
    struct pollfd fds[3] = {{watched[0], POLLIN, 0}, {watched[1], POLLIN, 0}, {watched[2], POLLIN, 0}};
    int ready;
    if (use_epoll) {
      struct epoll_event events[3];
      ready = epoll_wait(set, events, 3, timeout);
      for (int i = 0; i < ready; ++i) fds[events[i].data.u32].revents = (short)events[i].events;
    } else {
      ready = poll(fds, 3, timeout);
    }
    if (ready == 0 && meminfo >= 0 && pread(meminfo, status, sizeof status, 0) <= 0) abort();
    if (fds[2].revents & POLLIN) return 0;
    if (fds[0].revents)
      while (XPending(dpy)) XNextEvent(dpy, &ev);
    if (fds[1].revents & POLLIN) {
      uint64_t count;
      if (read(wake_fd, &count, sizeof count) != sizeof count) abort();
      pthread_mutex_lock(&lock);
      taken = handed;
      pthread_cond_broadcast(&changed);
      pthread_mutex_unlock(&lock);
    }
  }
}
