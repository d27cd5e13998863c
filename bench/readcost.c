/* What one read of each file the gauges read costs here: /proc/meminfo (the memory bar, 64
 * times a second), /proc/stat and the root cgroup's cpu.stat (either gives the busy share, five
 * times a second). Each is kept open and read from its start, as the gauge does, for the same
 * number of bytes; /proc/stat costs more the more processors and interrupts the machine has.
 * Prints key=value lines: microseconds per read, and each as a share of a /proc/meminfo read.
 *
 *   readcost [READS]
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double now_s(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

/* Microseconds per read of the first `bytes` of path, or -1 where it cannot be read. */
static double per_read_us(const char* path, size_t bytes, int reads) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char buffer[1024];
  if (bytes > sizeof buffer) bytes = sizeof buffer;
  if (pread(fd, buffer, bytes, 0) <= 0) {
    close(fd);
    return -1;
  }
  const double start = now_s();
  for (int i = 0; i < reads; ++i)
    if (pread(fd, buffer, bytes, 0) <= 0) break;
  const double spent = now_s() - start;
  close(fd);
  return spent / reads * 1e6;
}

/* The mount point of cgroup v2's root, as the gauge finds it; empty when there is none. */
static void cgroup_root(char* out, size_t size) {
  out[0] = '\0';
  FILE* f = fopen("/proc/self/mountinfo", "r");
  if (!f) return;
  char line[4096];
  while (fgets(line, sizeof line, f)) {
    const char* dash = strstr(line, " - ");
    if (!dash || strncmp(dash + 3, "cgroup2 ", 8) != 0) continue;
    char root[1024], point[1024];
    if (sscanf(line, "%*s %*s %*s %1023s %1023s", root, point) != 2 || strcmp(root, "/") != 0) continue;
    snprintf(out, size, "%s", point);
    break;
  }
  fclose(f);
}

int main(int argc, char** argv) {
  const int reads = argc > 1 ? atoi(argv[1]) : 2000;
  char mount[1024], cpustat[1100];
  cgroup_root(mount, sizeof mount);
  snprintf(cpustat, sizeof cpustat, "%s/cpu.stat", mount);
  const double meminfo = per_read_us("/proc/meminfo", 1024, reads);
  const double stat = per_read_us("/proc/stat", 512, reads);
  const double cgroup = mount[0] ? per_read_us(cpustat, 64, reads) : -1;
  printf("processors=%ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  printf("meminfo_us=%.2f\n", meminfo);
  printf("procstat_us=%.2f\n", stat);
  printf("cpustat_us=%.2f\n", cgroup);
  printf("procstat_per_meminfo=%.2f\n", meminfo > 0 ? stat / meminfo : -1);
  printf("cpustat_per_meminfo=%.2f\n", meminfo > 0 && cgroup > 0 ? cgroup / meminfo : -1);
  return 0;
}
