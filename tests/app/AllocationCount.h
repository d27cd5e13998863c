// Counts what operator new hands out, for the tests that show a path allocating nothing.
#pragma once

namespace alloccount {

// From now on, allocations made on this thread, or on every thread (a worker's hand-over).
void Start(bool everyThread = false);
// Stops counting; the number counted since Start.
long Stop();

}  // namespace alloccount
