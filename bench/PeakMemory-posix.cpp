#include <cstdio>
#include <cstring>

#include "bench/PeakMemory.h"

namespace {

// A "Name:   N kB" line of /proc/self/status.
int64_t StatusKiB(const char* name) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  const size_t length = std::strlen(name);
  char line[256];
  long long kib = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, name, length) == 0) {
      std::sscanf(line + length, "%lld", &kib);
      break;
    }
  }
  std::fclose(f);
  return int64_t(kib) * 1024;
}

}  // namespace

// VmHWM: the high-water mark of the resident set, as the kernel keeps it.
int64_t PeakResidentBytes() { return StatusKiB("VmHWM:"); }

// RssAnon: resident pages that belong to no file.
int64_t PrivateBytes() { return StatusKiB("RssAnon:"); }

int64_t PeakPrivateBytes() { return 0; }
