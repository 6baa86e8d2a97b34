// The system's run: told the same way for as long as the system runs, so
// that a history line records the run its pass began in and a later run
// tells a restart from none.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/Clock.h"

namespace {

TEST(BootIdentity, IsKnownAndTheSameWhileTheSystemRuns) {
  const std::string first = SystemBootIdentity();
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(SystemBootIdentity(), first);
#ifdef __linux__
  // The kernel's own identifier of this boot, drawn at random at each.
  std::ifstream id("/proc/sys/kernel/random/boot_id");
  std::string boot;
  std::getline(id, boot);
  EXPECT_EQ(first, boot);
#endif
}

}  // namespace
