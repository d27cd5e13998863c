// The threaded timer on the Linux threads and events, with a real GUI queue: the worker and
// the GUI thread interleave as the machine schedules them, not as the headless clock does.
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "Forms.h"
#include "HeadlessPlatform.h"
#include "PostQueue.h"
#include "ThdTimer.h"
#include "Watchdog.h"
#include "posix/Threads.h"

using toolkit::TApplicationScope;
using toolkit::TObject;
using toolkit::tpLower;

namespace {

using Clock = std::chrono::steady_clock;

// The headless platform with real threads and events under it, and a posted-call queue the
// test serves as the GUI thread's loop would. As on the headless platform, a new thread has
// reached its first wait before StartThread returns: a new timer's first sleep is then always
// the empty one, and its first tick comes at once rather than after a second.
class TRealThreadsPlatform : public plat::headless::THeadlessPlatform {
 public:
  std::unique_ptr<plat::IThread> StartThread(std::function<void()> body) override {
    std::shared_ptr<plat::IEvent> waiting = plat::posix::NewEvent(true, false);
    auto thread = plat::posix::StartThread([waiting, body = std::move(body)] {
      GFirstWait = waiting.get();
      body();
      if (GFirstWait) GFirstWait->Set();  // it never waited
    });
    waiting->Wait(plat::IEvent::Infinite);
    return thread;
  }
  std::unique_ptr<plat::IEvent> NewEvent(bool manualReset, bool initialState) override {
    return std::make_unique<TEvent>(plat::posix::NewEvent(manualReset, initialState));
  }
  void PostToGui(std::function<void()> fn) override {
    FQueue.Push(std::move(fn));
    FPosted->Set();
  }
  void PostToGui(plat::IPostedCall& call) override {
    FQueue.Push(call);
    FPosted->Set();
  }

  bool RunOne() { return FQueue.RunOne(); }
  size_t Waiting() { return FQueue.Size(); }
  // Runs posted calls, waiting for more, until done() holds.
  void ServeUntil(const std::function<bool()>& done) {
    while (!done())
      if (!FQueue.RunOne()) FPosted->Wait(100);
  }

 private:
  // Tells StartThread when its thread first comes to a wait.
  class TEvent : public plat::IEvent {
   public:
    explicit TEvent(std::unique_ptr<plat::IEvent> event) : FEvent(std::move(event)) {}
    void Set() override { FEvent->Set(); }
    void Reset() override { FEvent->Reset(); }
    bool Wait(uint32_t timeoutMs) override {
      if (GFirstWait) std::exchange(GFirstWait, nullptr)->Set();
      return FEvent->Wait(timeoutMs);
    }

   private:
    std::unique_ptr<plat::IEvent> FEvent;
  };

  static inline thread_local plat::IEvent* GFirstWait = nullptr;
  plat::TPostQueue FQueue;
  std::unique_ptr<plat::IEvent> FPosted = plat::posix::NewEvent(false, false);
};

class ThreadedTimerRealThreads : public ::testing::Test {
 protected:
  ThreadedTimerRealThreads() { plat::SetPlatform(&P); }
  ~ThreadedTimerRealThreads() override {
    FScope.reset();
    plat::SetPlatform(nullptr);
  }

  TRealThreadsPlatform P;
  TComponent Owner{nullptr};

 private:
  std::unique_ptr<TApplicationScope> FScope = std::make_unique<TApplicationScope>();
};

// A thousand timers ticking every millisecond with a handler that takes longer than that,
// each destroyed at another point of its worker's round, wherever the scheduler has put the
// worker by then.
TEST_F(ThreadedTimerRealThreads, AThousandTimersWithASlowHandlerGoCleanly) {
  constexpr int Cycles = 1000;
  constexpr auto HandlerTime = std::chrono::microseconds(1500);
  TWatchdog watchdog(std::chrono::seconds(60));
  int live = -1;  // the number of the timer not yet destroyed
  int lateTicks = 0, ticks = 0;
  for (int i = 0; i < Cycles; ++i) {
    auto* t = new TThreadedTimer(&Owner);
    live = i;
    ticks = 0;
    t->SetInterval(1);
    t->SetThreadPriority(tpLower);
    t->SetOnTimer([&, i](TObject*) {
      if (i != live) ++lateTicks;
      ++ticks;
      // Busy, not asleep: the GUI thread is held for the whole time.
      for (const auto end = Clock::now() + HandlerTime; Clock::now() < end;) {
      }
    });
    switch (i % 4) {
      case 0:  // just started, its first tick perhaps handed over
        break;
      case 1:  // its second tick handed over and waiting for the GUI thread
        P.ServeUntil([&] { return ticks == 1; });
        P.ServeUntil([&] { return P.Waiting() > 0; });
        break;
      case 2:  // the worker just let go after a tick
        P.ServeUntil([&] { return ticks == 1; });
        break;
      case 3:  // paused after a tick
        P.ServeUntil([&] { return ticks == 1; });
        t->SetEnabled(false);
        break;
    }
    const int ticksBefore = ticks;
    delete t;
    live = -1;
    while (P.RunOne()) {
    }  // what was handed over comes round and must do nothing
    ASSERT_EQ(ticks, ticksBefore) << "timer " << i;
    watchdog.Progress(i);
  }
  EXPECT_EQ(lateTicks, 0);
}

}  // namespace
