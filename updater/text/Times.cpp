/*
 * Converts between seconds since 1970 and calendar text, with the chrono calendar types doing the
 * date arithmetic. FormatUtcInto lays out the fixed UTC form, which FormatUtc returns as a string
 * and ReadableUtc edits. ParseUtc accepts that same shape and leaves the range checks to
 * UtcSecondsOf. The two local forms take their fields from LocalTimeOf and fall back to
 * ReadableUtc when it fails.
 */
#include "updater/text/Times.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "platform/Clock.h"

void FormatUtcInto(int64_t time, char (&out)[64]) {
  using namespace std::chrono;
  const sys_seconds at{seconds{time}};
  // floor rounds down before 1970 too, so the time of day is never negative: -1 gives day -1 and
  // 23:59:59 on 1969-12-31.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{at - day};
  std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                int(date.year()), unsigned(date.month()), unsigned(date.day()),
                int(clock.hours().count()), int(clock.minutes().count()),
                int(clock.seconds().count()));
}

std::string FormatUtc(int64_t time) {
  char text[64];
  FormatUtcInto(time, text);
  return text;
}

bool ParseUtc(const char* t, size_t length, int64_t* time) {
  static const char kShape[] = "dddd-dd-ddTdd:dd:ddZ";
  // sizeof counts the closing null, so exactly 20 characters pass, and the loop can index both
  // strings together.
  if (length != sizeof kShape - 1) return false;
  for (size_t k = 0; k < length; ++k)
    if (kShape[k] == 'd' ? (t[k] < '0' || t[k] > '9') : t[k] != kShape[k])
      return false;
  auto number = [t](size_t at, size_t n) {
    int v = 0;
    std::from_chars(t + at, t + at + n, v);  // digits, checked above
    return v;
  };
  return UtcSecondsOf(number(0, 4), number(5, 2), number(8, 2), number(11, 2),
                      number(14, 2), number(17, 2), time);
}

bool UtcSecondsOf(int y, int mo, int d, int h, int mi, int s, int64_t* time) {
  // In range before the calendar types hold them: a month or day past 255
  // would wrap.
  if (y < 0 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 ||
      h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
    return false;
  using namespace std::chrono;
  const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  if (!date.ok()) return false;  // no 30 February
  *time = int64_t(sys_days{date}.time_since_epoch().count()) * 86400 +
          h * 3600 + mi * 60 + s;
  return true;
}

std::string ReadableUtc(int64_t time) {
  std::string t = FormatUtc(time);
  // With a four-digit year, position 10 is the T and the last character the Z.
  t[10] = ' ';
  t.pop_back();
  return t + " UTC";
}

std::string ReadableLocal(int64_t time) {
  TLocalTime l;
  int64_t asUtc = 0;
  // The local reading taken for UTC, less the moment: the zone's offset.
  if (!LocalTimeOf(time, &l) ||
      !UtcSecondsOf(l.Year, l.Month, l.Day, l.Hour, l.Minute, l.Second, &asUtc))
    return ReadableUtc(time);
  // 03:04:05 UTC read locally as 11:04:05 differs by 28800 seconds, so 480 minutes, shown as +8.
  const int64_t minutes = (asUtc - time) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", l.Year,
                l.Month, l.Day, l.Hour, l.Minute, l.Second);
  std::string out = text;
  if (minutes != 0) {
    // The sign is written separately, so quotient and remainder must not carry it: -210 gives
    // -3:30.
    const int64_t m = minutes < 0 ? -minutes : minutes;
    out += (minutes < 0 ? "-" : "+") + std::to_string(m / 60);
    if (m % 60) out += (m % 60 < 10 ? ":0" : ":") + std::to_string(m % 60);
  }
  return out;
}

std::string ReadableLocalChinese(int64_t time) {
  TLocalTime l;
  if (!LocalTimeOf(time, &l)) return ReadableUtc(time);
  // Only the minute is padded: five past nine reads 9:05.
  const std::string minute =
      (l.Minute < 10 ? "0" : "") + std::to_string(l.Minute);
  return std::to_string(l.Year) + "年" + std::to_string(l.Month) + "月" +
         std::to_string(l.Day) + "日 " + std::to_string(l.Hour) + ":" + minute;
}
