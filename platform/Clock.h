// The date, for the merge history.
#pragma once

#include <cstdint>

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t SecondsSinceEpoch();

// Lets the given milliseconds pass, doing nothing (a wait for another
// program to let go of a file).
void PauseMilliseconds(int milliseconds);

// A moment as the user's clock shows it.
struct TLocalTime {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
// The time in the user's time zone, with the offset the system gives that
// date; false when the system cannot tell.
bool LocalTimeOf(int64_t secondsSinceEpoch, TLocalTime* local);
