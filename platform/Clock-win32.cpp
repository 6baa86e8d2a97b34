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

bool SystemStartGiven(int64_t* start) {
  wchar_t wide[32];
  const DWORD n = ::GetEnvironmentVariableW(L"GRAPHIC_UPDATER_SYSTEM_START",
                                            wide, DWORD(sizeof wide / 2));
  if (n == 0 || n >= sizeof wide / 2) return false;
  char text[32];
  for (DWORD i = 0; i <= n; ++i)  // digits only; anything else fails below
    text[i] = wide[i] < 128 ? char(wide[i]) : '?';
  return ParseStartTime(text, start);
}

// The time since the start, less the clock: GetTickCount64, which Windows
// XP lacks (there GetTickCount wraps after 49.7 days, so the start cannot
// be told, and 0 is returned).
int64_t SystemStartTime() {
  int64_t given = 0;
  if (SystemStartGiven(&given)) return given;
  using TGetTickCount64 = ULONGLONG(WINAPI*)();
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  const auto ticks =
      kernel ? reinterpret_cast<TGetTickCount64>(reinterpret_cast<void*>(
                   ::GetProcAddress(kernel, "GetTickCount64")))
             : nullptr;
  if (!ticks) return 0;
  return SecondsSinceEpoch() - int64_t(ticks() / 1000);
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
