#include <cstdio>
#include <cstring>

#include "bench/PeakMemory.h"

// VmHWM: the high-water mark of the resident set, as the kernel keeps it.
int64_t PeakResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long long kib = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) {
      std::sscanf(line + 6, "%lld", &kib);
      break;
    }
  }
  std::fclose(f);
  return int64_t(kib) * 1024;
}
