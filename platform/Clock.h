// The date, for the merge history.
#pragma once

#include <cstdint>

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t SecondsSinceEpoch();

// When the system last started, in seconds since 1970 UTC (to within a few
// seconds); 0 when it cannot tell. A restart since a write was made is the
// only way its bytes can have been lost or garbled: a killed program's
// writes stay with the system.
int64_t SystemStartTime();
// GRAPHIC_UPDATER_SYSTEM_START, when set to a number, is taken for the
// start time instead: the tests use it to stand for a restart after a
// simulated power cut.
bool SystemStartGiven(int64_t* start);
// The variable's value: decimal digits, a positive number.
bool ParseStartTime(const char* text, int64_t* start);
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
