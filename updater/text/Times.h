// Moments as the tool writes and reads them: in the history, exactly and in
// UTC; for the user, in UTC or in the user's own time zone.
#pragma once

#include <cstdint>
#include <string>

// "2025-01-02T03:04:05Z", and back (false for anything else).
std::string FormatUtc(int64_t time);
bool ParseUtc(const char* text, size_t length, int64_t* time);
// The same into out, with nothing allocated: 20 characters and a null
// (years 0 to 9999).
void FormatUtcInto(int64_t time, char (&out)[64]);
// A date and time of day taken for UTC, in seconds since 1970: false
// unless it is one those dates can show (years 0 to 9999, a day the month
// has, no leap second).
bool UtcSecondsOf(int year, int month, int day, int hour, int minute,
                  int second, int64_t* time);

// "2025-01-02 03:04:05 UTC".
std::string ReadableUtc(int64_t time);
// "2025-01-02 11:04:05 UTC+8": the user's time, with the zone's offset
// ("UTC" alone where there is none).
std::string ReadableLocal(int64_t time);
// "2025年1月2日 11:04", in the user's time zone (UTC when the system cannot
// tell).
std::string ReadableLocalChinese(int64_t time);
