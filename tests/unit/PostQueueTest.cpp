#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "PostQueue.h"

namespace plat {
namespace {

// Workers post while the GUI thread runs what came: every call runs once, each worker's in
// the order it posted them.
TEST(PostQueue, CallsFromSeveralThreadsRunOnceEachInTheirOrder) {
  constexpr int Workers = 4, Calls = 2000;
  TPostQueue queue;
  std::vector<int> next(Workers, 0);  // touched on the draining thread only
  int outOfOrder = 0;
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  workers.reserve(Workers);
  for (int w = 0; w < Workers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < Calls; ++i)
        queue.Push([&, w, i] {
          if (next[w] != i) ++outOfOrder;
          next[w] = i + 1;
        });
      done.fetch_add(1);
    });
  }
  while (done.load() < Workers || queue.Size() > 0) queue.RunOne();
  for (auto& t : workers) t.join();

  EXPECT_EQ(outOfOrder, 0);
  for (int w = 0; w < Workers; ++w) EXPECT_EQ(next[w], Calls) << "worker " << w;
  EXPECT_FALSE(queue.RunOne());
}

TEST(PostQueue, ACallMayPostAnotherWhichRunsAfterIt) {
  TPostQueue queue;
  std::vector<int> ran;
  queue.Push([&] {
    ran.push_back(1);
    queue.Push([&] { ran.push_back(3); });
  });
  queue.Push([&] { ran.push_back(2); });
  while (queue.RunOne()) {
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// A call its owner keeps: run once if the queue gets to it, else told that it never will be.
struct TKeptCall final : IPostedCall {
  explicit TKeptCall(std::vector<int>& log, int id) : Log(log), Id(id) {}
  void Run() override { Log.push_back(Id); }
  void Discard() noexcept override { Log.push_back(-Id); }
  std::vector<int>& Log;
  int Id;
};

// The ring grows while its calls wrap round its end, and keeps their order; what is left in
// it when it goes is discarded, never run and never forgotten.
TEST(PostQueue, KeptCallsKeepTheirOrderAcrossGrowthAndThoseLeftAreDiscarded) {
  std::vector<int> log;
  std::vector<TKeptCall> calls;
  for (int id = 1; id <= 40; ++id) calls.emplace_back(log, id);
  {
    TPostQueue queue;
    for (int id = 1; id <= 6; ++id) queue.Push(calls[id - 1]);
    for (int i = 0; i < 5; ++i) queue.RunOne();  // the head is now near the ring's end
    for (int id = 7; id <= 30; ++id) {
      if (id % 2) queue.Push(calls[id - 1]);
      else queue.Push([&log, id] { log.push_back(id); });
    }
    for (int i = 0; i < 20; ++i) queue.RunOne();
  }
  std::vector<int> expected;
  for (int id = 1; id <= 25; ++id) expected.push_back(id);
  for (int id = 26; id <= 30; ++id)
    if (id % 2) expected.push_back(-id);  // a closure left behind just goes
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace plat
