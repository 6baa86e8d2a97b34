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
  SetVariable(kStateFolderVariable, "/tests/here");
  EXPECT_EQ(UserStateFolder(), "/tests/here");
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

// The system's clock as the C++ library reads it, to the minute (the two
// readings come moments apart): the epoch and units are right.
TEST(Clock, SecondsSince1970) {
  const int64_t library =
      std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_LT(std::abs(SecondsSinceEpoch() - library), 60);
}

}  // namespace
