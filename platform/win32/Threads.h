#pragma once

#include <functional>
#include <memory>

#include "Platform.h"

namespace plat::win32 {

std::unique_ptr<IThread> StartThread(std::function<void()> body);
std::unique_ptr<IEvent> NewEvent(bool manualReset, bool initialState);

// The system's thread priority of each of the toolkit's seven.
int ThreadPriorityOf(TThreadPriority priority);

}  // namespace plat::win32
