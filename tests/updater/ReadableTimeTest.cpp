// The dates the user reads, in the user's time zone: the zones given by TZ
// rules, which need no zone database (POSIX only: Windows takes its zone
// from its own settings).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "updater/text/Times.h"

namespace {

// TZ set for the test's life, then as it was.
class TimeZone {
 public:
  explicit TimeZone(const char* rule) {
    const char* old = std::getenv("TZ");
    Had_ = old != nullptr;
    if (Had_) Old_ = old;
    ::setenv("TZ", rule, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (Had_)
      ::setenv("TZ", Old_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool Had_ = false;
  std::string Old_;
};

TEST(ReadableTime, LocalWithTheZonesOffset) {
  const int64_t november = 1700000000;  // 2023-11-14 22:13:20 UTC
  const int64_t july = 1690000000;      // 2023-07-22 04:26:40 UTC
  const struct {
    const char* Zone;
    int64_t Time;
    const char *Local, *Chinese;
  } cases[] = {
      {"UTC0", november, "2023-11-14 22:13:20 UTC", "2023年11月14日 22:13"},
      // Past midnight: the next day.
      {"CST-8", november, "2023-11-15 06:13:20 UTC+8", "2023年11月15日 6:13"},
      {"<-0330>3:30", november, "2023-11-14 18:43:20 UTC-3:30",
       "2023年11月14日 18:43"},
      {"<+0545>-5:45", november, "2023-11-15 03:58:20 UTC+5:45",
       "2023年11月15日 3:58"},
      // Summer time: the offset of the date, not of today.
      {"EST5EDT,M3.2.0,M11.1.0", november, "2023-11-14 17:13:20 UTC-5",
       "2023年11月14日 17:13"},
      {"EST5EDT,M3.2.0,M11.1.0", july, "2023-07-22 00:26:40 UTC-4",
       "2023年7月22日 0:26"},
      // An offset of less than a minute is none.
      {"<ABC>0:00:30", november, "2023-11-14 22:12:50 UTC",
       "2023年11月14日 22:12"},
      // A local year past 9999 the history's dates cannot show: UTC.
      {"CST-8", 253402297200, "9999-12-31 23:00:00 UTC", nullptr},
  };
  for (const auto& c : cases) {
    const TimeZone zone(c.Zone);
    EXPECT_EQ(ReadableLocal(c.Time), c.Local) << c.Zone << " " << c.Time;
    if (c.Chinese) {
      EXPECT_EQ(ReadableLocalChinese(c.Time), c.Chinese)
          << c.Zone << " " << c.Time;
    }
  }
}

}  // namespace
