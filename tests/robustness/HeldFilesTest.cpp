// Each of the eight files held open by someone else: Open fails with the
// open error naming that file, and nothing is written. Another handle in
// this process holds the file as another program would (flock on POSIX,
// share mode 0 on Windows); on POSIX a second process holds it too.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Exceptions.h"
#include "tests/robustness/Samples.h"
#include "updater/Updater.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Opening with the file held must fail with its open error.
void ExpectOpenFails(const DiskFolder& f, const std::string& held) {
  Updater updater(RealFileSystem(), f.Paths.Root);
  try {
    updater.Open();
    ADD_FAILURE() << "opened although held: " << held;
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, "Cannot open file " + held);
  }
  EXPECT_THROW(updater.Merge(nullptr), Exception);
}

TEST(HeldFiles, EachOfTheEightHeldByAnotherHandle) {
  DiskFolder f;
  for (const std::string* path : f.All()) {
    auto holder = RealFileSystem().OpenFile(*path, fmOpenRead);
    ExpectOpenFails(f, *path);
  }
  EXPECT_TRUE(f.Unchanged());
}

#ifndef _WIN32
TEST(HeldFiles, EachOfTheEightHeldByAnotherProcess) {
  DiskFolder f;
  for (const std::string* path : f.All()) {
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char c = 0;
      {
        auto holder = RealFileSystem().OpenFile(*path, fmOpenReadWrite);
        if (write(ready[1], &c, 1) != 1) _exit(1);
        if (read(release[0], &c, 1) != 1) _exit(1);
      }
      _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ExpectOpenFails(f, *path);
    ASSERT_EQ(write(release[1], &c, 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  }
  EXPECT_TRUE(f.Unchanged());
  // Released, the same folder merges.
  Updater updater(RealFileSystem(), f.Paths.Root);
  ASSERT_TRUE(updater.Open());
  updater.Merge(nullptr);
}
#endif

}  // namespace
