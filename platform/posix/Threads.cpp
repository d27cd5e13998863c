#include "posix/Threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "posix/StdThreads.h"

namespace plat::posix {

namespace {

// Priorities are per kernel task: the thread tells its id when it starts, and the nice value
// it inherited, which its priorities are counted from: a gauge started with `nice -n 19` keeps
// its worker at 19, never above the process it belongs to.
class TNicePriority : public IPriorityHook {
 public:
  void Attach() override {
    FTid = ::gettid();
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(FTid));
    FBase = nice == -1 && errno != 0 ? 0 : nice;
  }

  void Apply(TThreadPriority priority) override {
    sched_param param{};
    if (priority == tpIdle) {
      sched_setscheduler(FTid, SCHED_IDLE, &param);
      return;
    }
    // Leaving SCHED_IDLE first, or the nice value has no effect.
    if (sched_getscheduler(FTid) == SCHED_IDLE) sched_setscheduler(FTid, SCHED_OTHER, &param);
    const int nice = std::clamp(FBase + NiceOf(priority), MinNice, MaxNice);
    // Raising priority needs privileges; without them the thread stays at the process's own.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(FTid), nice) != 0 && nice < FBase)
      setpriority(PRIO_PROCESS, static_cast<id_t>(FTid), FBase);
  }

 private:
  static constexpr int MinNice = -20, MaxNice = 19;
  pid_t FTid = 0;
  int FBase = 0;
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
