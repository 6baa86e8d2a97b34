/*
 * Takes time and pauses from the C library and the boot identity from Linux's proc folder; what
 * cannot be told comes back as empty or false.
 */
#include <errno.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/Clock.h"

int64_t SecondsSinceEpoch() { return int64_t(std::time(nullptr)); }

std::string SystemBootIdentity() {
  // A random identifier the kernel draws at each start.
  std::FILE* id = std::fopen("/proc/sys/kernel/random/boot_id", "r");
  if (!id) return std::string();
  char text[64] = {};
  const bool read = std::fgets(text, sizeof text, id) != nullptr;
  std::fclose(id);
  std::string boot = read ? text : "";
  while (!boot.empty() && (boot.back() == '\n' || boot.back() == ' '))
    boot.pop_back();
  return boot;
}

void PauseMilliseconds(int milliseconds) {
  // 1500 ms becomes 1 s and 500000000 ns, as nanosleep refuses a full second of nanoseconds.
  struct timespec left = {milliseconds / 1000,
                          long(milliseconds % 1000) * 1000000L};
  // A signal leaves the unslept rest in left, so the next round waits only that.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool LocalTimeOf(int64_t time, TLocalTime* local) {
  const time_t t = time_t(time);
  if (int64_t(t) != time) return false;  // past a 32-bit time_t
  struct tm parts;
  if (!::localtime_r(&t, &parts)) return false;
  // tm counts years from 1900 and months from 0: 124 and 0 give 2024 and 1.
  local->Year = parts.tm_year + 1900;
  local->Month = parts.tm_mon + 1;
  local->Day = parts.tm_mday;
  local->Hour = parts.tm_hour;
  local->Minute = parts.tm_min;
  local->Second = parts.tm_sec;
  return true;
}
