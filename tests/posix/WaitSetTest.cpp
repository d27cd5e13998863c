#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "posix/Fd.h"
#include "posix/WaitSet.h"

namespace {

using plat::posix::TFd;
using plat::posix::TWaitSet;

// A connected pair of sockets: what the loop watches (the X and D-Bus connections).
struct TSocketPair {
  TFd Ours, Theirs;
  TSocketPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) abort();
    Ours = TFd(fds[0]);
    Theirs = TFd(fds[1]);
  }
  void Send() const { ASSERT_EQ(write(Theirs.Get(), "x", 1), 1); }
  void Drain() const {
    char c;
    ASSERT_EQ(read(Ours.Get(), &c, 1), 1);
  }
};

// What one wait that should end at once reports: entry by entry, sorted.
TWaitSet::TReady WaitNow(TWaitSet& set, int* woken = nullptr) {
  TWaitSet::TReady ready;
  const int count = set.Wait(0, ready);
  if (woken) *woken = count;
  std::sort(ready.begin(), ready.end());
  return ready;
}

using TEntries = TWaitSet::TReady;

// Each case in the kernel's set and with poll, which must mean the same.
class WaitSet : public testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(BothWays, WaitSet, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Poll" : "Epoll"; });

TEST_P(WaitSet, ADescriptorIsReadyUntilItIsReadAndATimeoutReportsNothing) {
  TWaitSet set(GetParam());
  TSocketPair pair;
  const uint32_t id = set.Add(pair.Ours.Get(), POLLIN);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(set.Polls(), GetParam());

  int woken = -2;
  EXPECT_EQ(WaitNow(set, &woken), TEntries{});
  EXPECT_EQ(woken, 0);
  pair.Send();
  // Level-triggered: ready again at the next wait as long as the byte is there.
  EXPECT_EQ(WaitNow(set, &woken), (TEntries{{id, POLLIN}}));
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(WaitNow(set), (TEntries{{id, POLLIN}}));
  pair.Drain();
  EXPECT_EQ(WaitNow(set), TEntries{});
}

TEST_P(WaitSet, TwoEntriesOnOneDescriptorEachHearWhatTheyAskAndHangUpsReachBoth) {
  TWaitSet set(GetParam());
  TSocketPair pair;
  // libdbus's way: one watch for reading, one for writing, on the same socket.
  const uint32_t reading = set.Add(pair.Ours.Get(), POLLIN);
  const uint32_t writing = set.Add(pair.Ours.Get(), POLLOUT);
  EXPECT_EQ(WaitNow(set), (TEntries{{writing, POLLOUT}}));
  pair.Send();
  EXPECT_EQ(WaitNow(set), (TEntries{{reading, POLLIN}, {writing, POLLOUT}}));

  // The writer at rest leaves the reader as it was.
  set.SetEvents(writing, 0);
  EXPECT_EQ(WaitNow(set), (TEntries{{reading, POLLIN}}));
  pair.Drain();
  EXPECT_EQ(WaitNow(set), TEntries{});
  set.SetEvents(writing, POLLOUT);
  EXPECT_EQ(WaitNow(set), (TEntries{{writing, POLLOUT}}));

  // The peer gone: the hang-up to each entry that waits, with what it asked that holds.
  set.SetEvents(writing, 0);
  pair.Theirs.Reset();
  const TEntries ready = WaitNow(set);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].first, reading);
  EXPECT_TRUE(ready[0].second & POLLHUP);
  EXPECT_TRUE(ready[0].second & POLLIN);
}

TEST_P(WaitSet, AnEntryAtRestOrRemovedIsLeftOutHangUpsIncluded) {
  TWaitSet set(GetParam());
  TSocketPair gone, other;
  const uint32_t resting = set.Add(gone.Ours.Get(), 0);
  const uint32_t removed = set.Add(other.Ours.Get(), POLLIN);
  const uint32_t kept = set.Add(other.Ours.Get(), POLLIN);
  set.Remove(removed);
  gone.Theirs.Reset();
  other.Send();
  // Without a wait of its own, a hung-up descriptor at rest would wake the loop at once and forever.
  EXPECT_EQ(WaitNow(set), (TEntries{{kept, POLLIN}}));
  set.Remove(kept);
  EXPECT_EQ(WaitNow(set), TEntries{});
  // Taken back into the wait, it reports the hang-up.
  set.SetEvents(resting, POLLIN);
  const TEntries ready = WaitNow(set);
  ASSERT_EQ(ready.size(), 1u);
  EXPECT_EQ(ready[0].first, resting);
  EXPECT_TRUE(ready[0].second & POLLHUP);
}

TEST_P(WaitSet, ARemovedEntrysDescriptorClosedAndItsNumberUsedAgainIsWatchedAfresh) {
  TWaitSet set(GetParam());
  auto first = std::make_unique<TSocketPair>();
  const int number = first->Ours.Get();
  const uint32_t old = set.Add(number, POLLIN);
  set.Remove(old);
  first.reset();
  // The lowest free numbers again: the next pair takes the old one.
  TSocketPair second;
  ASSERT_TRUE(second.Ours.Get() == number || second.Theirs.Get() == number);
  const int fd = second.Ours.Get() == number ? second.Ours.Get() : second.Theirs.Get();
  const uint32_t fresh = set.Add(fd, POLLIN);
  ASSERT_EQ(write(fd == second.Ours.Get() ? second.Theirs.Get() : second.Ours.Get(), "x", 1), 1);
  EXPECT_EQ(WaitNow(set), (TEntries{{fresh, POLLIN}}));
}

TEST(WaitSetFallback, ADescriptorTheKernelCannotWatchSoIsWaitedOnWithPoll) {
  TWaitSet set;
  ASSERT_FALSE(set.Polls());
  TSocketPair pair;
  const uint32_t socket = set.Add(pair.Ours.Get(), POLLIN);
  pair.Send();
  // A regular file is always ready to poll; epoll refuses it.
  std::string path = testing::TempDir() + "pg-waitset-XXXXXX";
  TFd file(mkstemp(path.data()));
  ASSERT_TRUE(file.Valid());
  unlink(path.c_str());
  const uint32_t regular = set.Add(file.Get(), POLLIN);
  EXPECT_TRUE(set.Polls());
  // The entries made before the change are all still there.
  EXPECT_EQ(WaitNow(set), (TEntries{{socket, POLLIN}, {regular, POLLIN}}));
  set.Remove(regular);
  pair.Drain();
  EXPECT_EQ(WaitNow(set), TEntries{});
}

}  // namespace
