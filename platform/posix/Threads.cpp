#include "posix/Threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "posix/StdThreads.h"

namespace plat::posix {

namespace {

// Priorities are per kernel task: the thread tells its id when it starts.
class TNicePriority : public IPriorityHook {
 public:
  void Attach() override { FTid = ::gettid(); }

  void Apply(TThreadPriority priority) override {
    sched_param param{};
    if (priority == tpIdle) {
      sched_setscheduler(FTid, SCHED_IDLE, &param);
      return;
    }
    // Leaving SCHED_IDLE first, or the nice value has no effect.
    if (sched_getscheduler(FTid) == SCHED_IDLE) sched_setscheduler(FTid, SCHED_OTHER, &param);
    // Raising priority needs privileges; without them the thread stays at normal.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(FTid), NiceOf(priority)) != 0 && NiceOf(priority) < 0)
      setpriority(PRIO_PROCESS, static_cast<id_t>(FTid), 0);
  }

 private:
  pid_t FTid = 0;
};

}  // namespace

int NiceOf(TThreadPriority priority) {
  switch (priority) {
    case tpLowest: return 10;
    case tpLower: return 5;
    case tpHigher: return -5;
    case tpHighest: return -10;
    case tpTimeCritical: return -20;
    default: return 0;
  }
}

std::unique_ptr<IThread> StartThread(std::function<void()> body) {
  return StartStdThread(std::move(body), std::make_unique<TNicePriority>());
}

std::unique_ptr<IEvent> NewEvent(bool manualReset, bool initialState) { return NewStdEvent(manualReset, initialState); }

}  // namespace plat::posix
