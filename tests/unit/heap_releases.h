// The blocks that code under test gives back to the C heap. The unit tests
// are linked with free() wrapped (-Wl,--wrap=free), so that a release can be
// seen on every target, not only where the leak sanitizer runs.
#pragma once

#include <vector>

namespace heap_releases {

// Starts recording the blocks freed. No other thread may free meanwhile.
void Start();

// Stops recording and answers the non-null blocks freed since Start, in the
// order they were freed.
std::vector<const void*> Stop();

}  // namespace heap_releases
