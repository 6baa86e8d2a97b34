// The date, for the merge history.
#pragma once

#include <cstdint>
#include <string>

// Seconds since 1970-01-01 00:00:00 UTC.
int64_t SecondsSinceEpoch();

// What tells the system's present run, from its start to its shutdown or a
// power cut, from every other: a restart since a write was made is the only
// way its bytes can have been lost or garbled (a killed program's writes
// stay with the system). Nothing the wall clock does moves it: Linux's
// boot_id; on Windows the moment of the start as the clock read it then,
// which the system shifts along with every later step of the clock. Empty
// when the system cannot tell.
std::string SystemBootIdentity();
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
