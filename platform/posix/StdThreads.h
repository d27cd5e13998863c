// Threads and events on the standard library's primitives. Setting a thread's priority is the
// system's own business: the backend gives a hook.
#pragma once

#include <functional>
#include <memory>

#include "Platform.h"

namespace plat {

class IPriorityHook {
 public:
  virtual ~IPriorityHook() = default;
  // Runs first on the new thread, to learn what the system needs to address it.
  virtual void Attach() = 0;
  // Runs on any thread, after Attach has run.
  virtual void Apply(TThreadPriority priority) = 0;
};

std::unique_ptr<IThread> StartStdThread(std::function<void()> body, std::unique_ptr<IPriorityHook> priority);
std::unique_ptr<IEvent> NewStdEvent(bool manualReset, bool initialState);

}  // namespace plat
