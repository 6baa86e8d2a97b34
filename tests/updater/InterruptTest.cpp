// An interrupt (Ctrl+C, a termination request) is a request to stop, not a
// kill: the pass stops at its next safe point and rolls back, whenever the
// request comes before the merged archives are on disk; after that, the
// merge stands.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "tests/support/GeneratedSet.h"
#include "updater/Updater.h"
#include "updater/history/HistoryJournal.h"
#include "updater/messages/UpdateErrors.h"

namespace {

FileSet Set() {
  SampleOptions o;
  o.Seed = 31;
  o.Frames = 600;
  o.ClientGraphics = 50;
  return GeneratedSet(o);
}

struct Moment {
  const char* Name;
  bool AtStart;  // the request is there before the pass begins
  // Sets the request at its moment, given the progress so far or a file
  // call about to happen.
  std::function<bool(int32_t percent)> AtProgress;
  std::function<bool(const MemoryFileSystem::TCall&)> AtCall;
  bool MergeStands;
};

bool Flush(const MemoryFileSystem::TCall& c, const std::string& path) {
  return c.Op == MemoryFileSystem::TOp::Flush && c.Path == path;
}

const UpdatePaths kPaths;

const Moment kMoments[] = {
    {"BeforeThePass", true, nullptr, nullptr, false},
    {"AfterTheFirstAnimation", false, [](int32_t) { return true; }, nullptr,
     false},
    {"Halfway", false, [](int32_t p) { return p >= 50; }, nullptr, false},
    {"AfterTheLastAnimation", false, [](int32_t p) { return p == 100; },
     nullptr, false},
    {"WhileGraphicBytesAreFlushed", false, nullptr,
     [](const MemoryFileSystem::TCall& c) {
       return Flush(c, kPaths.Client[TArchive::Graphic]);
     },
     false},
    {"WhileTheAnimationDataIsFlushed", false, nullptr,
     [](const MemoryFileSystem::TCall& c) {
       return Flush(c, kPaths.Client[TArchive::Anime]);
     },
     false},
    // The animation index is the last level: once it is flushed the merge
    // stands, and a request that arrives meanwhile changes nothing.
    {"WhileTheAnimationIndexIsFlushed", false, nullptr,
     [](const MemoryFileSystem::TCall& c) {
       return Flush(c, kPaths.Client[TArchive::Animeinfo]);
     },
     true},
};

class Interrupts : public testing::TestWithParam<Moment> {};

TEST_P(Interrupts, RollBackUntilTheMergeIsOnDisk) {
  const Moment& m = GetParam();
  const FileSet in = Set();
  MemoryFileSystem fs;
  in.PutInto(fs, kPaths);
  std::atomic<bool> stop{m.AtStart};
  if (m.AtCall)
    fs.Hook = [&](const MemoryFileSystem::TCall& c) -> int64_t {
      if (m.AtCall(c)) stop = true;
      return -1;
    };

  Updater updater(fs);
  updater.BufferSizes = SmallMergeBuffers();  // drains to disk midway
  updater.StopRequest = &stop;
  ASSERT_TRUE(updater.Open());
  std::vector<int32_t> reports;
  size_t requestedAfter = 0;  // reports made when the request came
  auto progress = [&](int32_t percent) {
    reports.push_back(percent);
    if (!stop && m.AtProgress && m.AtProgress(percent)) {
      stop = true;
      requestedAfter = reports.size();
    }
  };
  if (m.MergeStands) {
    updater.Merge(progress);
    updater.Finish();
    EXPECT_FALSE(fs.Has(kPaths.UpdateIndex()));
    EXPECT_GT(fs.Get(kPaths.Client[TArchive::Animeinfo]).size(),
              in.Animeinfo.size());
    return;
  }
  EXPECT_THROW(updater.Merge(progress), EInterrupted);
  EXPECT_TRUE(stop);
  EXPECT_EQ(updater.State(), Updater::TState::MergeFailed);
  EXPECT_EQ(fs.Get(kPaths.Client[TArchive::Animeinfo]), in.Animeinfo);
  EXPECT_EQ(fs.Get(kPaths.Client[TArchive::Anime]), in.Anime);
  EXPECT_EQ(fs.Get(kPaths.Client[TArchive::Graphicinfo]), in.Graphicinfo);
  EXPECT_EQ(fs.Get(kPaths.Client[TArchive::Graphic]), in.Graphic);
  EXPECT_EQ(fs.Get(kPaths.UpdateIndex()), in.Ainfo);
  // The pass stopped before the next animation: no report after the one at
  // which the request came.
  if (m.AtProgress) {
    EXPECT_EQ(reports.size(), requestedAfter);
  }
  if (m.AtStart) {
    EXPECT_TRUE(reports.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(, Interrupts, testing::ValuesIn(kMoments),
                         [](const testing::TestParamInfo<Moment>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace

namespace {

// During an undo: a request before its first cut leaves the merge in place
// (nothing undone); one after a cut stops it between two cuts, and the
// next --undo finishes it. Either way the history says what to do next.
TEST(InterruptedUndo, BeforeItsFirstCutNothingAfterItTheNextFinishes) {
  const FileSet set = Set();
  const char kHistory[] = "/state";
  for (int cutsBefore : {0, 1, 2}) {
    SCOPED_TRACE(cutsBefore);
    MemoryFileSystem fs;
    set.PutInto(fs, kPaths);
    {
      Updater u(fs);
      u.HistoryFolder = kHistory;
      ASSERT_TRUE(u.Open());
      u.Merge(nullptr);
      u.Finish();
    }
    const FileSet merged = Snapshot(fs, kPaths);
    std::atomic<bool> stop{false};
    int cuts = 0;
    fs.Hook = [&](const MemoryFileSystem::TCall& c) -> int64_t {
      if (c.Op == MemoryFileSystem::TOp::Truncate && ++cuts == cutsBefore)
        stop = true;
      return -1;
    };
    if (cutsBefore == 0) stop = true;
    try {
      HistoryJournal(fs).UndoLast(kHistory, kPaths, &stop);
      ADD_FAILURE() << "undone";
    } catch (const EUndoInterrupted& e) {
      EXPECT_EQ(e.Midway, cutsBefore > 0);
    }
    fs.Hook = nullptr;
    if (cutsBefore == 0) {
      EXPECT_TRUE(SameClient(Snapshot(fs, kPaths), merged));
      continue;
    }
    const UndoReport report = HistoryJournal(fs).UndoLast(kHistory, kPaths);
    EXPECT_TRUE(report.FinishedCutUndo);
    EXPECT_TRUE(SameClient(Snapshot(fs, kPaths), set));
  }
}

}  // namespace
