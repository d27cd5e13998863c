/*
 * Wraps kernel threads and events behind the platform's interfaces. A thread's function moves to
 * the heap, its pointer passes through CreateThread to RunBody, and RunBody frees it after the
 * run. Destroying a thread object waits for the thread to end, and creating either kind of object
 * throws when the system gives no handle.
 */
#include "win32/Threads.h"

#include <stdexcept>

#include "win32/Clock.h"
#include "win32/Handles.h"

namespace plat::win32 {

namespace {

DWORD WINAPI RunBody(void* parameter) {
  // Ownership is taken before the call, so the function and what it captured are freed on this
  // thread once the body returns.
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
  (*body)();
  return 0;
}

class TWin32Thread : public IThread {
 public:
  explicit TWin32Thread(std::function<void()> body) {
    // Stays owned here until the thread exists: if CreateThread fails, the throw below frees the
    // function, as RunBody will not run to do it.
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    FHandle.Reset(CreateThread(nullptr, 0, RunBody, owned.get(), 0, &FId));
    if (!FHandle) throw std::runtime_error("cannot start a thread");
    [[maybe_unused]] auto* handedOver = owned.release();  // the thread frees it
  }
  ~TWin32Thread() override { Join(); }

  void SetPriority(TThreadPriority priority) override {
    SetThreadPriority(FHandle.Get(), ThreadPriorityOf(priority));
  }

  void Join() override {
    // A thread waiting on its own handle would block forever, so a call from the thread itself
    // returns at once.
    if (FHandle && FId != GetCurrentThreadId()) WaitForSingleObject(FHandle.Get(), INFINITE);
  }

 private:
  TKernelHandle FHandle;
  DWORD FId = 0;
};

class TWin32Event : public IEvent {
 public:
  TWin32Event(bool manualReset, bool initialState)
      : FHandle(CreateEventW(nullptr, manualReset, initialState, nullptr)) {
    if (!FHandle) throw std::runtime_error("cannot create an event");
  }

  void Set() override { SetEvent(FHandle.Get()); }
  void Reset() override { ResetEvent(FHandle.Get()); }
  // True when the event was signalled, which also resets an auto-reset event. A timeout of 0 only
  // polls and Infinite has no deadline, so both go straight to the system; a finite wait such as
  // 15 ms goes through WaitOnTime.
  bool Wait(uint32_t timeoutMs) override {
    // Infinite is the system's INFINITE.
    if (timeoutMs == 0 || timeoutMs == Infinite)
      return WaitForSingleObject(FHandle.Get(), timeoutMs) == WAIT_OBJECT_0;
    return WaitOnTime(FHandle.Get(), timeoutMs);
  }

 private:
  TKernelHandle FHandle;
};

}  // namespace

// A priority without a case of its own gets the normal one.
int ThreadPriorityOf(TThreadPriority priority) {
  switch (priority) {
    case tpIdle: return THREAD_PRIORITY_IDLE;
    case tpLowest: return THREAD_PRIORITY_LOWEST;
    case tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
    case tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
    case tpHighest: return THREAD_PRIORITY_HIGHEST;
    case tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
    default: return THREAD_PRIORITY_NORMAL;
  }
}

std::unique_ptr<IThread> StartThread(std::function<void()> body) {
  return std::make_unique<TWin32Thread>(std::move(body));
}

std::unique_ptr<IEvent> NewEvent(bool manualReset, bool initialState) {
  return std::make_unique<TWin32Event>(manualReset, initialState);
}

}  // namespace plat::win32
