#include "posix/WaitSet.h"

#include <sys/epoll.h>

#include <algorithm>
#include <cerrno>

#include "TickPath.h"

namespace plat::posix {

// poll's bits and epoll's are the same numbers on Linux.
static_assert(POLLIN == EPOLLIN && POLLOUT == EPOLLOUT && POLLPRI == EPOLLPRI && POLLERR == EPOLLERR &&
              POLLHUP == EPOLLHUP);

TWaitSet::TWaitSet(bool usePoll) : FEpoll(usePoll ? -1 : epoll_create1(EPOLL_CLOEXEC)) {}

uint32_t TWaitSet::Add(int fd, short events) {
  const uint32_t id = FNextId++;
  FEntries.push_back({id, fd, events});
  FPollFdsStale = true;
  Update(fd);
  return id;
}

void TWaitSet::SetEvents(uint32_t id, short events) {
  for (TEntry& entry : FEntries)
    if (entry.Id == id && entry.Events != events) {
      entry.Events = events;
      FPollFdsStale = true;
      Update(entry.Fd);
    }
}

void TWaitSet::Remove(uint32_t id) {
  const auto it = std::find_if(FEntries.begin(), FEntries.end(), [id](const TEntry& entry) { return entry.Id == id; });
  if (it == FEntries.end()) return;
  const int fd = it->Fd;
  FEntries.erase(it);
  FPollFdsStale = true;
  Update(fd);
}

void TWaitSet::Update(int fd) {
  if (Polls()) return;
  short wanted = 0;
  for (const TEntry& entry : FEntries)
    if (entry.Fd == fd) wanted = static_cast<short>(wanted | entry.Events);
  const auto it = std::find_if(FRegistered.begin(), FRegistered.end(), [fd](const auto& r) { return r.first == fd; });
  // No events at all: out of the kernel's set, or it would still report hang-ups.
  if (wanted == 0) {
    if (it == FRegistered.end()) return;
    FRegistered.erase(it);
    // A descriptor already closed has left the set by itself.
    if (epoll_ctl(FEpoll.Get(), EPOLL_CTL_DEL, fd, nullptr) != 0 && errno != EBADF && errno != ENOENT) FallBackToPoll();
    return;
  }
  if (it != FRegistered.end() && it->second == wanted) return;
  epoll_event event{};
  event.events = static_cast<unsigned short>(wanted);
  event.data.fd = fd;
  const int op = it == FRegistered.end() ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
  if (epoll_ctl(FEpoll.Get(), op, fd, &event) != 0) {
    // A descriptor epoll cannot watch (a regular file), or the kernel short of room for one:
    // poll can still wait on it.
    FallBackToPoll();
    return;
  }
  if (it == FRegistered.end()) FRegistered.emplace_back(fd, wanted);
  else it->second = wanted;
}

void TWaitSet::FallBackToPoll() {
  FEpoll.Reset();
  FRegistered.clear();
  FPollFdsStale = true;
}

PG_TICK_PATH void TWaitSet::Report(int fd, short revents, TReady& ready) const {
  for (const TEntry& entry : FEntries)
    if (entry.Fd == fd && entry.Events) {
      const short mine = static_cast<short>(revents & (entry.Events | POLLERR | POLLHUP | POLLNVAL));
      if (mine) ready.emplace_back(entry.Id, mine);
    }
}

PG_TICK_PATH int TWaitSet::Wait(int timeoutMs, TReady& ready) {
  if (!Polls()) {
    epoll_event events[8];
    const int count = epoll_wait(FEpoll.Get(), events, static_cast<int>(std::size(events)), timeoutMs);
    if (count >= 0) {
      for (int i = 0; i < count; ++i) Report(events[i].data.fd, static_cast<short>(events[i].events), ready);
      return count;
    }
    if (errno == EINTR) return -1;
    FallBackToPoll();
  }
  if (FPollFdsStale) {
    FPollFds.clear();
    // A negative descriptor is skipped by poll, hang-ups included.
    for (const TEntry& entry : FEntries) FPollFds.push_back({entry.Events ? entry.Fd : -1, entry.Events, 0});
    FPollFdsStale = false;
  }
  const int count = poll(FPollFds.data(), FPollFds.size(), timeoutMs);
  if (count <= 0) return count < 0 ? -1 : 0;
  for (size_t i = 0; i < FPollFds.size(); ++i)
    if (FPollFds[i].fd >= 0 && FPollFds[i].revents) ready.emplace_back(FEntries[i].Id, FPollFds[i].revents);
  return count;
}

}  // namespace plat::posix
