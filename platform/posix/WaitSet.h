#pragma once

#include <poll.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "posix/Fd.h"

namespace plat::posix {

// The descriptors a loop sleeps on, with poll's meaning: level-triggered, an entry of events 0
// left out of the wait, hang-ups and errors reported to every entry that waits. The set is
// kept in the kernel (epoll), so that a wait costs nothing per descriptor; where the kernel
// refuses a descriptor (a regular file) or epoll itself, the set waits with poll from then on.
// One descriptor may have several entries: libdbus watches a socket once for reading and
// once for writing.
class TWaitSet {
 public:
  using TReady = std::vector<std::pair<uint32_t, short>>;

  // usePoll: poll from the start (tests run both ways).
  explicit TWaitSet(bool usePoll = false);
  TWaitSet(const TWaitSet&) = delete;
  TWaitSet& operator=(const TWaitSet&) = delete;

  // A new entry; its id is never 0.
  uint32_t Add(int fd, short events);
  void SetEvents(uint32_t id, short events);
  // Before the descriptor is closed.
  void Remove(uint32_t id);

  // Waits up to timeoutMs (-1: without end) and appends to ready the entries found ready with
  // what they asked for, and hang-ups and errors. Returns how many descriptors woke the wait:
  // 0 when the time ran out, -1 when a signal ended it.
  int Wait(int timeoutMs, TReady& ready);

  // Without an epoll set (none could be made, or it refused a descriptor): poll.
  bool Polls() const { return !FEpoll.Valid(); }

 private:
  struct TEntry {
    uint32_t Id;
    int Fd;
    short Events;
  };
  // What the kernel waits for on fd: the union of its entries' events.
  void Update(int fd);
  void Report(int fd, short revents, TReady& ready) const;
  void FallBackToPoll();

  TFd FEpoll;
  std::vector<TEntry> FEntries;
  // The descriptors in the kernel's set and what it waits for on each.
  std::vector<std::pair<int, short>> FRegistered;
  // poll's array, one element per entry, rebuilt when an entry changes.
  std::vector<pollfd> FPollFds;
  bool FPollFdsStale = true;
  uint32_t FNextId = 1;
};

}  // namespace plat::posix
