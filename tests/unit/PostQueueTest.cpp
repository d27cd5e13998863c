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

}  // namespace
}  // namespace plat
