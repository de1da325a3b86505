// Fences for the plug-in restart tests: the address range a loaded library takes, and a way to keep a freed
// library's range from being used again, so that a call into it faults instead of running a later copy by chance.
#pragma once
#include <cstdint>

namespace test {
struct sLibraryRange {
  uintptr_t first = 0, end = 0;
  bool Empty() const { return first >= end; }
  bool Meets(const sLibraryRange& o) const { return first < o.end && o.first < end; }
};

// The pages the segments of the loaded library with this file name take; empty when it is not loaded.
sLibraryRange LibraryRange(const char* fileName);
// Reserves the range without access; false when any of it is still in use.
bool FenceOff(const sLibraryRange& range);
void RemoveFence(const sLibraryRange& range);
}  // namespace test
