/* Starts a program on the current X display and watches it from outside: when its first
 * frame lands (the first damage on a window it maps), how often it draws afterwards, and what
 * it costs the machine over a quiet stretch, read from /proc. Prints key=value lines.
 *
 *   frameprobe SETTLE_S MEASURE_S program [args...]
 *
 * The counts come from the X server and the kernel, so the program needs no instrumentation
 * and the same probe measures any X client.
 */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_s(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

struct usage {
  double cpu_s;              /* run time of all threads, from schedstat (ns resolution) */
  unsigned long long switches; /* voluntary + involuntary context switches, all threads */
};

static unsigned long long status_field(const char* path, const char* key) {
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  char line[256];
  unsigned long long value = 0;
  size_t len = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, len) == 0) value = strtoull(line + len, NULL, 10);
  fclose(f);
  return value;
}

static struct usage read_usage(pid_t pid) {
  struct usage u = {0, 0};
  char dir[64];
  snprintf(dir, sizeof dir, "/proc/%d/task", (int)pid);
  DIR* d = opendir(dir);
  if (!d) return u;
  struct dirent* e;
  while ((e = readdir(d))) {
    if (e->d_name[0] == '.') continue;
    char path[400];
    snprintf(path, sizeof path, "%s/%s/schedstat", dir, e->d_name);
    FILE* f = fopen(path, "r");
    if (f) {
      unsigned long long ns = 0;
      if (fscanf(f, "%llu", &ns) == 1) u.cpu_s += (double)ns / 1e9;
      fclose(f);
    }
    snprintf(path, sizeof path, "%s/%s/status", dir, e->d_name);
    u.switches += status_field(path, "voluntary_ctxt_switches:");
    u.switches += status_field(path, "nonvoluntary_ctxt_switches:");
  }
  closedir(d);
  return u;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: frameprobe SETTLE_S MEASURE_S program [args...]\n");
    return 2;
  }
  const double settle = atof(argv[1]), measure = atof(argv[2]);
  Display* dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "frameprobe: cannot open the display\n");
    return 1;
  }
  int damage_event, damage_error;
  if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
    fprintf(stderr, "frameprobe: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);

  const double t0 = now_s();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }

  double first_frame = -1, start = -1, end = -1;
  unsigned long frames = 0;
  struct usage before = {0, 0}, after = {0, 0};
  int fd = ConnectionNumber(dpy);
  for (;;) {
    const double t = now_s();
    if (first_frame < 0 && t - t0 > 20) break; /* never drew */
    if (first_frame >= 0 && start < 0 && t >= first_frame + settle) {
      start = t;
      before = read_usage(pid);
      frames = 0;
    }
    if (start >= 0 && t >= start + measure) {
      end = t;
      after = read_usage(pid);
      break;
    }
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      fprintf(stderr, "frameprobe: %s ended early\n", argv[3]);
      return 1;
    }
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == CreateNotify && ev.xcreatewindow.parent == DefaultRootWindow(dpy)) {
        /* Watched from creation on, so that the first frame cannot slip past. */
        XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty);
      } else if (ev.type == damage_event + XDamageNotify) {
        XDamageNotifyEvent* de = (XDamageNotifyEvent*)&ev;
        /* Clearing the damage makes the next draw report again: one event per burst. */
        XDamageSubtract(dpy, de->damage, None, None);
        if (first_frame < 0) first_frame = now_s();
        ++frames;
      }
    }
    struct pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 50);
  }

  /* Which file the program keeps open for the busy share, if any: a gauge that chose the
   * cgroup's count has closed /proc/stat. */
  const char* busy_source = "none";
  {
    char dir[64], link[400], target[512];
    snprintf(dir, sizeof dir, "/proc/%d/fd", (int)pid);
    DIR* d = opendir(dir);
    struct dirent* e;
    while (d && (e = readdir(d))) {
      snprintf(link, sizeof link, "%s/%s", dir, e->d_name);
      const ssize_t n = readlink(link, target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      const size_t len = (size_t)n;
      if (len >= 9 && strcmp(target + len - 9, "/cpu.stat") == 0) busy_source = "cgroup cpu.stat";
      else if (strcmp(target, "/proc/stat") == 0 && strcmp(busy_source, "none") == 0) busy_source = "/proc/stat";
    }
    if (d) closedir(d);
  }
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  const unsigned long long hwm_kb = status_field(path, "VmHWM:");
  kill(pid, SIGTERM);
  waitpid(pid, NULL, 0);
  if (first_frame < 0) {
    fprintf(stderr, "frameprobe: %s drew nothing\n", argv[3]);
    return 1;
  }
  const double span = end - start;
  printf("first_frame_ms=%.2f\n", (first_frame - t0) * 1000);
  printf("busy_source=%s\n", busy_source);
  printf("cpu_s=%.4f\n", after.cpu_s - before.cpu_s);
  printf("measured_s=%.2f\n", span);
  printf("peak_rss_kb=%llu\n", hwm_kb);
  printf("frames_per_s=%.3f\n", (double)frames / span);
  printf("wakeups_per_s=%.1f\n", (double)(after.switches - before.switches) / span);
  return 0;
}
