#pragma once

#include <functional>
#include <memory>

#include "Platform.h"

namespace plat::posix {

std::unique_ptr<IThread> StartThread(std::function<void()> body);
std::unique_ptr<IEvent> NewEvent(bool manualReset, bool initialState);

// How far a priority moves a thread from the process's own nice value; tpIdle uses SCHED_IDLE
// instead and maps to 0.
int NiceOf(TThreadPriority priority);

}  // namespace plat::posix
