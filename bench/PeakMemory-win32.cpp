#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

#include "bench/PeakMemory.h"

int64_t PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters,
                              sizeof counters))
    return 0;
  return int64_t(counters.PeakWorkingSetSize);
}
