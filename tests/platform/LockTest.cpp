// The system's lock keeps two threads out of each other's way: counts kept
// under it by both come out whole. Without the lock, increments of a plain
// counter by two threads at once are lost.
#include <gtest/gtest.h>

#include "platform/Lock.h"
#include "platform/Worker.h"

TEST(LockTest, TwoThreadsCountingUnderItLoseNothing) {
  TLock lock;
  long count = 0;
  constexpr long kEach = 200000;
  auto work = [&] {
    for (long k = 0; k < kEach; ++k) {
      const TLockHold hold(lock);
      // Read and written apart, so that an unguarded pair would interleave.
      const long seen = count;
      count = seen + 1;
    }
  };
  TWorker a(work), b(work);
  a.Join();
  b.Join();
  EXPECT_EQ(count, 2 * kEach);
}
