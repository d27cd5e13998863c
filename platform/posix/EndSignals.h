#pragma once

#include "posix/Fd.h"

namespace plat::posix {

// SIGTERM, SIGINT and SIGHUP, taken as data on a descriptor instead of by a handler: the
// program ends by its close path, from its own loop. Create before any thread starts, since
// threads inherit the blocked set and a signal left unblocked in one of them would kill.
class TEndSignals {
 public:
  TEndSignals();  // throws std::runtime_error
  // The signals stay blocked: one that comes while the process winds down is dropped rather
  // than ending it by the default action with another exit code.
  ~TEndSignals() = default;
  TEndSignals(const TEndSignals&) = delete;
  TEndSignals& operator=(const TEndSignals&) = delete;

  // Readable while a signal waits.
  int Fd() const { return FFd.Get(); }
  // Takes every waiting signal; whether there was one.
  bool Take();

 private:
  TFd FFd;
};

}  // namespace plat::posix
