// GetSystemTimeAsFileTime, which Windows XP has, rather than the C
// runtime's time(), whose 64-bit form that system's runtime may lack.
#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/Clock.h"

int64_t SecondsSinceEpoch() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  const uint64_t ticks =
      (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  // 100-nanosecond ticks since 1601-01-01.
  return int64_t(ticks / 10000000u) - 11644473600;
}

// The system's time-of-day information (NtQuerySystemInformation, class
// 3), which Windows XP has: the moment of the start, and how far every step
// of the clock since has shifted it. Their difference is the start as the
// clock read it then. Looked up at run time: no program imports ntdll.
std::string SystemBootIdentity() {
  struct TimeOfDay {
    int64_t BootTime, CurrentTime, TimeZoneBias;
    uint32_t TimeZoneId, Reserved;
    uint64_t BootTimeBias, SleepTimeBias;
  } info = {};
  using TQuery = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto query =
      ntdll ? reinterpret_cast<TQuery>(reinterpret_cast<void*>(
                  ::GetProcAddress(ntdll, "NtQuerySystemInformation")))
            : nullptr;
  ULONG length = 0;
  if (!query || query(3, &info, sizeof info, &length) < 0 ||
      length < offsetof(TimeOfDay, SleepTimeBias) || info.BootTime == 0)
    return std::string();
  return std::to_string(info.BootTime - int64_t(info.BootTimeBias));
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
