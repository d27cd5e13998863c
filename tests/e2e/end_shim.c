/* Preloaded into the gauge by the end-to-end test of its end.
 *   PG_SHIM_XMAS_EVE=1     every day is 24 December, so that the greeting and its tooltip show
 *   PG_SHIM_KILL_SERVER=N  once the settings file is renamed into place, kills the X server of
 *                          pid N and returns only when its socket refuses connections: the
 *                          display is lost while the program ends, after the place was saved */
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

struct tm* localtime_r(const time_t* when, struct tm* result) {
  static struct tm* (*real)(const time_t*, struct tm*);
  if (!real) real = (struct tm * (*)(const time_t*, struct tm*)) dlsym(RTLD_NEXT, "localtime_r");
  struct tm* local = real(when, result);
  if (local && getenv("PG_SHIM_XMAS_EVE")) {
    local->tm_mon = 11;
    local->tm_mday = 24;
  }
  return local;
}

static int ServerAnswers(const char* path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  struct sockaddr_un address = {.sun_family = AF_UNIX};
  snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
  const int answers = connect(fd, (struct sockaddr*)&address, sizeof address) == 0;
  close(fd);
  return answers;
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  const int result = real(from, to);
  const char* server = getenv("PG_SHIM_KILL_SERVER");
  const char* display = getenv("DISPLAY");
  const size_t length = strlen(to);
  if (result == 0 && server && display && display[0] == ':' && length >= 12 &&
      strcmp(to + length - 12, "registry.reg") == 0) {
    const int saved = errno;
    char path[64];
    snprintf(path, sizeof path, "/tmp/.X11-unix/X%d", atoi(display + 1));
    kill((pid_t)atoi(server), SIGKILL);
    const struct timespec moment = {0, 10000000L};
    for (int i = 0; i < 3000 && ServerAnswers(path); ++i) nanosleep(&moment, NULL);
    errno = saved;
  }
  return result;
}
