/*
 * Takes the present from time(), the system's start from the environment or else from /proc/stat,
 * and local dates from localtime_r. A start that cannot be found comes back as 0, a time that
 * cannot be converted as false.
 */
#include <errno.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/Clock.h"

int64_t SecondsSinceEpoch() { return int64_t(std::time(nullptr)); }

bool SystemStartGiven(int64_t* start) {
  return ParseStartTime(std::getenv("GRAPHIC_UPDATER_SYSTEM_START"), start);
}

int64_t SystemStartTime() {
  int64_t given = 0;
  if (SystemStartGiven(&given)) return given;
  // Linux's "btime": the moment of the start, in seconds since 1970.
  std::FILE* stat = std::fopen("/proc/stat", "r");
  if (!stat) return 0;
  char line[256];
  long long start = 0;
  // fgets hands out a line of more than 255 characters in pieces, and each piece is tested for the
  // prefix.
  while (std::fgets(line, sizeof line, stat))
    if (std::strncmp(line, "btime ", 6) == 0 &&
        std::sscanf(line + 6, "%lld", &start) == 1)
      break;
  std::fclose(stat);
  return start > 0 ? int64_t(start) : 0;
}

void PauseMilliseconds(int milliseconds) {
  struct timespec left = {milliseconds / 1000,
                          long(milliseconds % 1000) * 1000000L};
  // A signal ends nanosleep early with the unslept time stored in left, so the loop sleeps only
  // the rest.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool LocalTimeOf(int64_t time, TLocalTime* local) {
  const time_t t = time_t(time);
  if (int64_t(t) != time) return false;  // past a 32-bit time_t
  struct tm parts;
  if (!::localtime_r(&t, &parts)) return false;
  local->Year = parts.tm_year + 1900;
  local->Month = parts.tm_mon + 1;
  local->Day = parts.tm_mday;
  local->Hour = parts.tm_hour;
  local->Minute = parts.tm_min;
  local->Second = parts.tm_sec;
  return true;
}
