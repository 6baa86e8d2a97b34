// Where the tool keeps what it remembers for the user, and the date it
// records.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/Clock.h"
#include "platform/StateFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(StateFolder, ThePosixRule) {
  const struct {
    const char *Own, *Xdg, *Home, *Want;
  } cases[] = {
      {nullptr, nullptr, "/home/u", "/home/u/.local/state/graphic-updater"},
      {nullptr, "/x/state", "/home/u", "/x/state/graphic-updater"},
      // A relative XDG_STATE_HOME is to be ignored, as is an empty one.
      {nullptr, "state", "/home/u", "/home/u/.local/state/graphic-updater"},
      {nullptr, "", "/home/u", "/home/u/.local/state/graphic-updater"},
      {"/tests/here", "/x/state", "/home/u", "/tests/here"},
      {"", "/x/state", "/home/u", "/x/state/graphic-updater"},
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "", ""},
      // Relative, they would put the history wherever the tool is started:
      // inside a client folder, say. Never used.
      {"state", "/x/state", "/home/u", ""},
      {"./state", nullptr, "/home/u", ""},
      {nullptr, nullptr, ".", ""},
      {nullptr, "state", "home", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PosixStateFolder(c.Own, c.Xdg, c.Home), c.Want)
        << (c.Own ? c.Own : "-") << " " << (c.Xdg ? c.Xdg : "-") << " "
        << (c.Home ? c.Home : "-");
}

void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
  ::SetEnvironmentVariableA(name, value);
#else
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
#endif
}

// This system's lookup: the variable first; without it, the system's own
// folder for per-user state.
TEST(StateFolder, TheVariableFirstThenTheSystemsFolder) {
  const char* saved = std::getenv(kStateFolderVariable);
  const std::string keep = saved ? saved : "";
#ifdef _WIN32
  const char* absolute = "C:\\tests\\here";
#else
  const char* absolute = "/tests/here";
#endif
  SetVariable(kStateFolderVariable, absolute);
  EXPECT_EQ(UserStateFolder(), absolute);
  SetVariable(kStateFolderVariable, "tests\\here");
  EXPECT_EQ(UserStateFolder(), "");
  SetVariable(kStateFolderVariable, nullptr);
  const std::string own = UserStateFolder();
#ifdef _WIN32
  const std::string tail = "\\GraphicUpdater";
  ASSERT_GT(own.size(), tail.size() + 3) << own;
  EXPECT_EQ(own.substr(own.size() - tail.size()), tail);
  EXPECT_EQ(own[1], ':') << own;
#else
  EXPECT_EQ(own, PosixStateFolder(nullptr, std::getenv("XDG_STATE_HOME"),
                                  std::getenv("HOME")));
#endif
  SetVariable(kStateFolderVariable, saved ? keep.c_str() : nullptr);
}

TEST(StateFolder, AbsoluteWindowsPaths) {
  for (const char* yes :
       {"C:\\x", "z:/x", "\\\\server\\share", "//server/share"})
    EXPECT_TRUE(IsAbsoluteWindowsPath(yes)) << yes;
  for (const char* no : {"", "x", ".\\x", "C:x", "C:", "\\x", "/x"})
    EXPECT_FALSE(IsAbsoluteWindowsPath(no)) << no;
}

// The system's clock as the C++ library reads it, to the minute (the two
// readings come moments apart): the epoch and units are right.
TEST(Clock, SecondsSince1970) {
  const int64_t library =
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_LT(std::abs(SecondsSinceEpoch() - library), 60);
}

// The user's clock differs from UTC by the time zone's offset: at most a
// day, to the minute (zones are whole quarter hours).
TEST(Clock, LocalTimeIsUtcShiftedByAZone) {
  const int64_t t = 1700000000;  // 2023-11-14 22:13:20 UTC
  TLocalTime l;
  ASSERT_TRUE(LocalTimeOf(t, &l));
  EXPECT_EQ(l.Second, 20);
  EXPECT_EQ(l.Minute % 15, 13 % 15);
  EXPECT_TRUE(l.Year == 2023 && l.Month == 11 && l.Day >= 14 && l.Day <= 15)
      << l.Year << "-" << l.Month << "-" << l.Day;
  EXPECT_FALSE(l.Day == 15 && l.Hour >= 22);
}

}  // namespace
