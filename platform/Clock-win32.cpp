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

void PauseMilliseconds(int milliseconds) { ::Sleep(DWORD(milliseconds)); }

// SystemTimeToTzSpecificLocalTime applies the offset of the date given
// (summer or winter time), not today's.
bool LocalTimeOf(int64_t time, TLocalTime* local) {
  const int64_t ticks = (time + 11644473600) * 10000000;
  if (ticks < 0) return false;
  FILETIME file;
  file.dwLowDateTime = DWORD(uint64_t(ticks));
  file.dwHighDateTime = DWORD(uint64_t(ticks) >> 32);
  SYSTEMTIME utc, here;
  if (!::FileTimeToSystemTime(&file, &utc) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &here))
    return false;
  local->Year = here.wYear;
  local->Month = here.wMonth;
  local->Day = here.wDay;
  local->Hour = here.wHour;
  local->Minute = here.wMinute;
  local->Second = here.wSecond;
  return true;
}
