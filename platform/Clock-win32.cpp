// GetSystemTimeAsFileTime, which Windows XP has, rather than the C
// runtime's time(), whose 64-bit form that system's runtime may lack.
#include <windows.h>

#include "platform/Clock.h"

int64_t SecondsSinceEpoch() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  const uint64_t ticks =
      (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // 100-nanosecond ticks since 1601-01-01.
  return int64_t(ticks / 10000000u) - 11644473600;
}
