#include <type_traits>
#include <utility>

#include "SysUtils.h"
#include "ThdTimer.h"
#include "ToolkitFixture.h"
#include "Watchdog.h"

using toolkit::Exception;
using toolkit::TObject;
using toolkit::tpLower;

namespace {

// Records the virtual instants of its ticks, handler or not.
class TRecordingTimer : public TThreadedTimer {
 public:
  TRecordingTimer(TComponent* owner, plat::headless::THeadlessPlatform& p) : TThreadedTimer(owner), FP(p) {}
  std::vector<uint64_t> Ticks;

 protected:
  void DoTick() override {
    Ticks.push_back(FP.Clock());
    TThreadedTimer::DoTick();
  }

 private:
  plat::headless::THeadlessPlatform& FP;
};

class ThreadedTimerTest : public ToolkitTest {
 protected:
  TComponent Owner{nullptr};
  std::vector<std::pair<uint64_t, TObject*>> Handled;
  TNotifyEvent Handler = [this](TObject* sender) { Handled.emplace_back(P.Clock(), sender); };

  // As the form loads it: Interval, then OnTimer, then ThreadPriority.
  TRecordingTimer* Loaded() {
    auto* t = new TRecordingTimer(&Owner, P);
    t->SetInterval(200);
    t->SetOnTimer(Handler);
    t->SetThreadPriority(tpLower);
    // The tick handed over at start runs; the recordings begin after it.
    P.Advance(0);
    t->Ticks.clear();
    Handled.clear();
    return t;
  }
};

TEST_F(ThreadedTimerTest, ANewTimerWakesAtOnceThenEverySecondWithoutAHandler) {
  auto* t = new TRecordingTimer(&Owner, P);
  P.Advance(2500);
  EXPECT_EQ(t->Ticks, (std::vector<uint64_t>{0, 1000, 2000}));
  EXPECT_TRUE(t->Enabled());
  EXPECT_EQ(t->Interval(), 1000);
  EXPECT_EQ(t->ThreadPriority(), tpNormal);
}

TEST_F(ThreadedTimerTest, ALoadedTimerTicksOnItsIntervalAtItsPriorityWithItselfAsSender) {
  auto* t = Loaded();
  P.Advance(650);
  EXPECT_EQ(t->Ticks, (std::vector<uint64_t>{200, 400, 600}));
  ASSERT_EQ(Handled.size(), 3u);
  EXPECT_EQ(Handled[0].second, t);
  EXPECT_EQ(P.LastThreadPriority(), tpLower);
}

TEST_F(ThreadedTimerTest, IntervalZeroStopsTheTicksAndANewIntervalStartsThem) {
  auto* t = Loaded();
  t->SetInterval(0);
  P.Advance(1000);
  EXPECT_TRUE(t->Ticks.empty());
  t->SetInterval(65535);
  P.Advance(65535);
  EXPECT_FALSE(t->Ticks.empty());
}

TEST_F(ThreadedTimerTest, APauseKeepsTheSleepInProgressAndAsksForNoTick) {
  auto* t = Loaded();
  P.Advance(150);
  t->SetEnabled(false);
  t->SetEnabled(true);
  P.Advance(50);
  EXPECT_EQ(t->Ticks, std::vector<uint64_t>{200}) << "the sleep went on";

  t->SetOnTimer(nullptr);
  P.Advance(700);
  EXPECT_EQ(t->Ticks, std::vector<uint64_t>{200}) << "no tick while paused";
  t->SetOnTimer(Handler);
  P.Advance(0);
  EXPECT_EQ(t->Ticks, (std::vector<uint64_t>{200, 900})) << "the sleep ended meanwhile: the tick comes at once";
}

TEST_F(ThreadedTimerTest, AnIntervalChangeTakesEffectWithTheNextSleep) {
  auto* t = Loaded();
  P.Advance(100);
  t->SetInterval(50);
  P.Advance(200);
  EXPECT_EQ(t->Ticks, (std::vector<uint64_t>{200, 250, 300}));
}

TEST_F(ThreadedTimerTest, ALateWorkerStretchesThePeriodAndTicksNeverOverlap) {
  auto* t = Loaded();
  P.SetWorkerLatency(30);
  P.Advance(700);
  // The sleep already running keeps its end; later ones come 30 ms late.
  EXPECT_EQ(t->Ticks, (std::vector<uint64_t>{200, 430, 660}));
}

TEST_F(ThreadedTimerTest, DestroyingATickingTimerReturnsAtOnceAndNoTickReachesIt) {
  auto* t = Loaded();
  P.Advance(199);
  delete t;
  P.Advance(1000);
  EXPECT_TRUE(Handled.empty());
}

TEST_F(ThreadedTimerTest, ATimerDestroyedByItsOwnHandlerFinishesThatTickAndTicksNoMore) {
  auto* t = Loaded();
  int ticks = 0;
  t->SetOnTimer([&](TObject*) {
    ++ticks;
    P.Spend(5);
    // Its worker is stopped while this tick, handed over by it, still runs. (The handler is the
    // timer's, and goes with it: nothing of it is touched after this.)
    delete t;
  });
  P.Advance(1000);
  EXPECT_EQ(ticks, 1);
}

TEST_F(ThreadedTimerTest, AHandlerSlowerThanTheIntervalPushesTheNextTickBack) {
  auto* t = Loaded();
  t->SetOnTimer([&](TObject*) { P.Spend(300); });
  P.Advance(900);
  // The worker waits for each tick to end before its next sleep begins.
  EXPECT_EQ(t->Ticks, (std::vector<uint64_t>{200, 700}));
  EXPECT_EQ(P.Clock(), 1000u) << "the second tick ran past the end";
}

// A thousand timers, each with a handler slower than its interval, each destroyed at another
// stage of its worker's round. A destroy that waited for ever would hang here; a tick after
// it would be counted.
TEST_F(ThreadedTimerTest, AThousandTimersWithASlowHandlerGoCleanly) {
  constexpr int Cycles = 1000;
  TWatchdog watchdog(std::chrono::seconds(60));
  int live = -1;  // the number of the timer not yet destroyed
  int lateTicks = 0;
  std::vector<int> ticks(Cycles);
  for (int i = 0; i < Cycles; ++i) {
    const uint16_t interval = static_cast<uint16_t>(10 + i % 3 * 5);
    auto* t = new TThreadedTimer(&Owner);
    live = i;
    t->SetInterval(interval);
    t->SetOnTimer([&, i, interval](TObject*) {
      if (i != live) ++lateTicks;
      ++ticks[i];
      P.Spend(uint64_t{2} * interval);
    });
    switch (i % 4) {
      case 0:  // its first tick handed over and waiting for the GUI thread
        break;
      case 1:  // asleep after two slow ticks
        P.Advance(uint64_t{3} * interval);
        break;
      case 2:  // paused while asleep
        P.Advance(interval);
        t->SetEnabled(false);
        break;
      case 3:  // paused at the gate, its sleep over
        P.Advance(interval);
        t->SetEnabled(false);
        P.Advance(uint64_t{2} * interval);
        break;
    }
    delete t;
    live = -1;
    P.Advance(uint64_t{4} * interval);  // whatever was handed over comes round
    watchdog.Progress(i);
  }
  EXPECT_EQ(lateTicks, 0);
  for (int i = 0; i < Cycles; ++i) {
    const int expected = i % 4 == 0 ? 0 : i % 4 == 1 ? 2 : 1;
    ASSERT_EQ(ticks[i], expected) << "timer " << i;
  }
}

// A worker that hands one call to the GUI thread and waits for it.
class THandingThread : public TThread {
 public:
  THandingThread(TCreateKey key, bool& ran) : TThread(key), FRan(ran) {}
  bool Returned = false;

 protected:
  void Execute() override {
    Synchronize([this] { FRan = true; });
    Returned = true;
  }

 private:
  bool& FRan;
};

TEST_F(ThreadedTimerTest, DestroyingAWorkerWaitingForTheGuiThreadCancelsItsCall) {
  bool ran = false;
  auto worker = TThread::Create<THandingThread>(ran);
  P.WaitForWorkers();  // the call is handed over and the worker waits for it
  worker.reset();      // must not wait for a GUI thread that is busy right here
  P.Advance(0);        // the handed-over call comes round and does nothing
  EXPECT_FALSE(ran);
}

// A worker that waits on an event of its own: a member that goes before the base class's
// destructor runs, so the thread must be stopped before destruction begins.
class TOwnWaitThread : public TThread {
 public:
  TOwnWaitThread(TCreateKey key, bool& finished)
      : TThread(key), FFinished(finished), FOwn(plat::Platform().NewEvent(true, false)) {}
  // The key's name, for the test below to ask whether anyone could make one.
  using TKey = TCreateKey;

 protected:
  void Execute() override {
    while (!Terminated()) FOwn->Wait(plat::IEvent::Infinite);
    FFinished = true;
  }
  void Wake() override { FOwn->Set(); }

 private:
  bool& FFinished;
  std::unique_ptr<plat::IEvent> FOwn;
};

TEST_F(ThreadedTimerTest, AWorkerIsStoppedAndJoinedBeforeAnyOfItsMembersGo) {
  // Nothing can make a thread but Create, which hands it to an owner that stops it first: a
  // thread's constructor takes a key that only TThread can make.
  static_assert(!std::is_default_constructible_v<TOwnWaitThread::TKey>);
  static_assert(!std::is_constructible_v<TOwnWaitThread, bool&>);
  static_assert(!std::is_destructible_v<TThread>);
  bool finished = false;
  auto worker = TThread::Create<TOwnWaitThread>(finished);
  P.WaitForWorkers();  // waiting on its own event
  EXPECT_FALSE(finished);
  worker.reset();  // woken through its own member, joined, only then destroyed
  EXPECT_TRUE(finished);
}

TEST_F(ThreadedTimerTest, AnErrorInTheHandlerIsReportedAndTheTicksGoOn) {
  auto* t = Loaded();
  t->SetOnTimer([](TObject*) { throw Exception("tick failed"); });
  P.Advance(400);
  EXPECT_EQ(t->Ticks.size(), 2u);
  EXPECT_EQ(P.MessageBoxes().size(), 2u);
}

// Starts a thread only when told, as the X11 program starts those asked for while the form is
// made once its loop runs: by then the timer has been given its interval.
class TLateThreadsPlatform : public plat::headless::THeadlessPlatform {
 public:
  std::unique_ptr<plat::IThread> StartThread(std::function<void()> body) override {
    auto thread = std::make_unique<TLate>();
    thread->Body = std::move(body);
    FHeld.push_back(thread.get());
    return thread;
  }
  void StartHeld() {
    for (TLate* thread : std::exchange(FHeld, {})) thread->Real = THeadlessPlatform::StartThread(std::move(thread->Body));
  }

 private:
  struct TLate : plat::IThread {
    std::function<void()> Body;
    std::unique_ptr<plat::IThread> Real;
    void SetPriority(plat::TThreadPriority priority) override {
      if (Real) Real->SetPriority(priority);
    }
    void Join() override {
      if (Real) Real->Join();
    }
  };
  std::vector<TLate*> FHeld;
};

TEST(ThreadedTimerStartedLate, ItsFirstTickStillComesAtOnceThenOnItsInterval) {
  TLateThreadsPlatform p;
  plat::SetPlatform(&p);
  {
    TApplicationScope scope;
    TComponent owner(nullptr);
    auto* t = new TRecordingTimer(&owner, p);
    t->SetInterval(200);
    t->SetOnTimer([](TObject*) {});
    p.Advance(100);
    EXPECT_TRUE(t->Ticks.empty());
    p.StartHeld();
    p.Advance(250);
    EXPECT_EQ(t->Ticks, (std::vector<uint64_t>{100, 300}));
  }
  plat::SetPlatform(nullptr);
}

}  // namespace
