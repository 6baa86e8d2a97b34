#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

#include "bench/PeakMemory.h"

namespace {

PROCESS_MEMORY_COUNTERS Counters() {
  PROCESS_MEMORY_COUNTERS counters = {};
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters,
                              sizeof counters))
    counters = PROCESS_MEMORY_COUNTERS();
  return counters;
}

}  // namespace

int64_t PeakResidentBytes() { return int64_t(Counters().PeakWorkingSetSize); }

// The commit charge: memory backed by the paging file, which mapped files
// are not.
int64_t PrivateBytes() { return int64_t(Counters().PagefileUsage); }

int64_t PeakPrivateBytes() { return int64_t(Counters().PeakPagefileUsage); }
