// The order of writes and flushes that what a power cut can leave rests on:
// a level of the client archives is written only once the level it points
// into has no write that is not flushed (the graphic data below the graphic
// index, that below the animation data, that below the animation index);
// a rollback, or a recovery's cut back, cuts top down and flushes each cut
// before the next; and the history's line saying a pass begins is on the
// device before the first byte is appended. Watched call by call, for
// passes whose every level drains many times.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "tests/robustness/CutFileSystem.h"
#include "tests/robustness/Samples.h"
#include "updater/Updater.h"

namespace {

using TOp = MemoryFileSystem::TOp;

const char kHistory[] = "/state";
const UpdatePaths kPaths;

FileSet Set() {
  SampleOptions o;
  o.Seed = 44;
  o.Frames = 600;
  o.ClientGraphics = 30;
  o.MaxActions = 3;
  o.MaxFrames = 4;
  return GeneratedSet(o);
}

// Watches every call of a run on fs for the order above; failures name
// the call at which it broke.
class OrderWatch {
 public:
  explicit OrderWatch(MemoryFileSystem& fs) {
    for (TArchive k : kArchives) Level_[kPaths.Client[k]] = k;
    fs.Hook = [this](const MemoryFileSystem::TCall& c) {
      See(c);
      return int64_t(-1);
    };
  }

  size_t Calls = 0, LevelWrites = 0, Cuts = 0;
  std::string Broken;  // the first break, if any

 private:
  void Break(const std::string& what) {
    if (Broken.empty()) Broken = "call " + std::to_string(Calls) + ": " + what;
  }

  void See(const MemoryFileSystem::TCall& c) {
    ++Calls;
    if (c.Path.compare(0, sizeof kHistory - 1, kHistory) == 0) {
      if (c.Op == TOp::Write) historyUnflushed_ = true;
      if (c.Op == TOp::Flush) historyUnflushed_ = false;
      return;
    }
    const auto level = Level_.find(c.Path);
    if (level == Level_.end()) return;
    const TArchive k = level->second;
    switch (c.Op) {
      case TOp::Write:
        if (historyUnflushed_)
          Break(
              "an archive written before the history "
              "line was flushed: " +
              c.Path);
        if (k != TArchive::Graphic) {
          ++LevelWrites;
          const TArchive below = TArchive(size_t(k) + 1);
          if (Unflushed_[below])
            Break(c.Path + " written while " + kPaths.Client[below] +
                  " has a write not flushed");
        }
        if (Cut_) Break(c.Path + " written while a cut is not flushed");
        Unflushed_[k] = true;
        break;
      case TOp::Flush:
        Unflushed_[k] = false;
        if (Cut_ && *Cut_ == k) Cut_.reset();
        break;
      case TOp::Truncate:
        ++Cuts;
        if (Cut_ && *Cut_ != k)
          Break(c.Path + " cut before the cut of " + kPaths.Client[*Cut_] +
                " was flushed");
        // Top down: nothing above it still to cut.
        for (size_t above = 0; above < size_t(k); ++above)
          if (Grown_[kArchives[above]])
            Break(c.Path + " cut before " + kPaths.Client[kArchives[above]]);
        Cut_ = k;
        Grown_[k] = false;
        break;
      default:
        break;
    }
    if (c.Op == TOp::Write) Grown_[k] = true;
  }

  std::map<std::string, TArchive> Level_;
  PerArchive<bool> Unflushed_, Grown_;
  std::optional<TArchive> Cut_;  // an archive cut, not yet flushed
  bool historyUnflushed_ = false;
};

std::unique_ptr<Updater> Tool(TFileSystem& fs) {
  auto u = std::make_unique<Updater>(fs);
  u->HistoryFolder = kHistory;
  u->BufferSizes = SmallMergeBuffers();
  return u;
}

TEST(WriteOrder, EachLevelAfterTheFlushOfTheOneItPointsInto) {
  MemoryFileSystem fs;
  Set().PutInto(fs, kPaths);
  OrderWatch watch(fs);
  const auto u = Tool(fs);
  ASSERT_TRUE(u->Open());
  u->Merge(nullptr);
  u->Finish();
  EXPECT_EQ(watch.Broken, "");
  EXPECT_GT(watch.LevelWrites, 30u);
}

// A pass that fails late (a read of the update graphic data refused once
// most of it is appended) rolls back top down, each cut flushed first; the
// next run's recovery of a pass cut short cuts the same way.
TEST(WriteOrder, ARollbackAndACutBackFlushEachCutBeforeTheNext) {
  const FileSet set = Set();
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  size_t reads = 0, failAt = 0;
  {
    MemoryFileSystem count;
    set.PutInto(count, kPaths);
    count.Hook = [&](const MemoryFileSystem::TCall& c) {
      reads += c.Op == TOp::Read && c.Path == kPaths.Update[TArchive::Graphic];
      return int64_t(-1);
    };
    const auto u = Tool(count);
    ASSERT_TRUE(u->Open());
    u->Merge(nullptr);
  }
  ASSERT_GT(reads, 10u);
  OrderWatch watch(fs);
  auto hook = fs.Hook;
  fs.Hook = [&](const MemoryFileSystem::TCall& c) {
    hook(c);
    if (c.Op == TOp::Read && c.Path == kPaths.Update[TArchive::Graphic] &&
        ++failAt == reads - 2)
      throw EReadError(ErrorDetail(c.Path));
    return int64_t(-1);
  };
  {
    const auto u = Tool(fs);
    ASSERT_TRUE(u->Open());
    EXPECT_THROW(u->Merge(nullptr), EReadError);
  }
  EXPECT_EQ(watch.Broken, "");
  EXPECT_GE(watch.Cuts, 3u);
  EXPECT_TRUE(SameClient(Snapshot(fs, kPaths), set));

  // Killed midway through a pass (every write kept; each level written
  // to by then), then run again: the cut pass's bytes are cut off top
  // down before the merge.
  MemoryFileSystem disk;
  set.PutInto(disk, kPaths);
  size_t changes = 0;
  {
    MemoryFileSystem clean = disk;
    CutFileSystem counting(clean);
    try {
      const auto u = Tool(counting);
      u->Open();
      u->Merge(nullptr);
    } catch (const PowerCut&) {
    }
    changes = counting.Changes;
  }
  {
    CutFileSystem cut(disk);
    cut.CutAt = changes / 2;
    try {
      const auto u = Tool(cut);
      u->Open();
      u->Merge(nullptr);
    } catch (const PowerCut&) {
    }
  }
  OrderWatch again(disk);
  const auto u = Tool(disk);
  ASSERT_TRUE(u->Open());
  u->Merge(nullptr);
  ASSERT_FALSE(u->Recovered().empty());
  EXPECT_EQ(u->Recovered()[0].Kind, RecoveryNote::TKind::CutBack);
  EXPECT_EQ(again.Broken, "");
  EXPECT_GE(again.Cuts, 3u);
}

}  // namespace
