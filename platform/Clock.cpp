// What both systems' clocks share.
#include "platform/Clock.h"

bool ParseStartTime(const char* text, int64_t* start) {
  if (!text || !*text) return false;
  int64_t value = 0;
  for (const char* p = text; *p; ++p) {
    // The limit leaves room for times ten plus nine, so the next line cannot overflow; signs and
    // spaces fail too.
    if (*p < '0' || *p > '9' || value > (INT64_MAX - 9) / 10) return false;
    value = value * 10 + (*p - '0');
  }
  if (value <= 0) return false;
  *start = value;
  return true;
}
