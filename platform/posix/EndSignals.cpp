/*
 * Blocks the stop signals and reads them from a descriptor, so that a loop can poll Fd and then
 * call Take.
 */
#include "posix/EndSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>

#include <csignal>
#include <stdexcept>

namespace plat::posix {

namespace {

sigset_t EndSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

TEndSignals::TEndSignals() {
  const sigset_t set = EndSet();
  // Must come before signalfd, since an unblocked signal would still take its default action.
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) throw std::runtime_error("cannot block the stop signals");
  FFd = TFd(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
  if (!FFd.Valid()) throw std::runtime_error("cannot take the stop signals");
}

bool TEndSignals::Take() {
  bool any = false;
  // The descriptor does not block, so reading ends once none waits.
  signalfd_siginfo info{};
  while (::read(FFd.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
  return any;
}

}  // namespace plat::posix
