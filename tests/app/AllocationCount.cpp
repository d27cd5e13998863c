/*
 * Replaces the global operator new and delete to count allocations: Start zeroes the count and
 * raises a flag, operator new counts while one is raised, and Stop lowers both.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
thread_local bool GThisThread = false;
std::atomic<bool> GEveryThread{false};
std::atomic<long> GAllocations{0};
}  // namespace

namespace alloccount {

void Start(bool everyThread) {
  GAllocations = 0;
  if (everyThread) GEveryThread = true;
  else GThisThread = true;
}

long Stop() {
  // This flag is per thread, so Stop must run on the thread that called Start.
  GThisThread = false;
  GEveryThread = false;
  return GAllocations.load();
}

}  // namespace alloccount

void* operator new(std::size_t size) {
  if (GThisThread || GEveryThread.load(std::memory_order_relaxed)) ++GAllocations;
  // malloc(0) may return null, so 0 bytes become 1.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replacements pair with the operator new above, which takes its memory from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
