// The merge takes its windows and buffers once per pass: a set ten times
// larger, which refills and drains every buffer ten times as often, makes
// it allocate no more. Global operator new counts every allocation of this
// program, so this test has a program of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"
#include "tools/SampleSet.h"
#include "updater/Updater.h"

namespace {
std::atomic<long> Allocations{0};
}  // namespace

void* operator new(size_t n) {
  ++Allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// Allocations made by Merge alone on a generated set of `frames` frames,
// merged on the real file system.
long AllocationsOfMerge(int64_t frames) {
  TempDir dir;
  SampleOptions options;
  options.Frames = frames;
  options.ClientGraphics = 100;
  options.MaxGraphicBytes = 600;
  DirectorySampleSink sink(Utf8Of(dir.Path()));
  GenerateSample(options, sink);
  sink.Close();

  Updater updater(RealFileSystem(), Utf8Of(dir.Path()));
  // A history of its own: a folder's identity may be one a folder deleted
  // before had, whose history holds more merges.
  TempDir state;
  updater.HistoryFolder = Utf8Of(state.Path());
  updater.BufferSizes.AWindow = 512;
  updater.BufferSizes.GinfoWindow = 512;
  updater.BufferSizes.AnimeBuffer = 1000;
  updater.BufferSizes.GraphicinfoBuffer = 2000;
  updater.BufferSizes.GraphicBuffer = 20000;
  EXPECT_TRUE(updater.Open());
  int32_t last = 0;
  const long before = Allocations;
  updater.Merge([&](int32_t percent) { last = percent; });
  const long made = Allocations - before;
  EXPECT_EQ(last, 100);
  return made;
}

TEST(MergeAllocations, DoNotGrowWithTheUpdateSet) {
  const long small = AllocationsOfMerge(3000);
  const long large = AllocationsOfMerge(30000);
  EXPECT_EQ(large, small);
  // A few more on Windows, whose paths and identities pass through wide
  // strings.
  EXPECT_LE(small, 24)
      << "the update files' mappings (the pass's and the content sums'), the "
         "history's lines and fingerprints and the pass's bookkeeping, taken "
         "once (its buffers are static)";
}

}  // namespace
