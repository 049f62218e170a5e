// A counting allocator for the test process: it replaces malloc, calloc,
// realloc, free and the plain operator new and delete, forwards every call to
// the allocator underneath, and watches the allocations whose caller lies in
// one module's code. It counts them, keeps the blocks they hand out until
// they are released (by anyone), and can fail the Nth of them, as a heap
// that runs out would. Linux only: a Windows module carries its own heap.
#pragma once

#include <cstddef>

namespace counting_allocator {

// Watches the allocations made by the code of the loaded module that holds
// `address`, from now on, with the counts at zero and no failure planned.
// False when no loaded module holds it.
bool WatchModuleOf(const void* address);
// Stops watching; the counts stay readable.
void StopWatching();

// Fails the `n`th watched allocation from now (1 is the next one): malloc
// and calloc answer null, operator new throws std::bad_alloc. 0 fails none.
void FailNth(long n);
// Whether the planned failure was delivered.
bool FailureDelivered();

// Watched allocations made since watching began, the failed one included.
long WatchedAllocations();
// Watched blocks not released yet.
long WatchedOutstanding();

}  // namespace counting_allocator
