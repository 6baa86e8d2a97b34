// A merge taken out (not the last) cut by a power cut or a kill at every
// change it makes (each write, flush and truncation, of the saved sets, the
// history and the archives, its merges' own included), the disk keeping,
// dropping, garbling, tearing or zeroing what was not flushed. The next run
// leaves the client archives either as the removal done (byte for byte the
// other sets merged in order into the pristine client, by the plain
// reference pass) or as not begun (the three merges as they stood), never
// between; and the history it leaves goes on: a removal not begun is made
// then, and every merge left undoes back to the pristine client.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/robustness/CutFileSystem.h"
#include "tests/robustness/Samples.h"
#include "tests/support/ReferencePass.h"
#include "updater/Engine.h"
#include "updater/Removal.h"
#include "updater/Updater.h"
#include "updater/check/Verify.h"
#include "updater/history/HistoryJournal.h"

namespace {

using TAfter = CutFileSystem::TAfter;
const char kHistory[] = "/state/graphic-updater";

bool AnyFile(const std::string&) { return true; }
bool DataFile(const std::string& path) {
  return path.find("info_puk3") == std::string::npos &&
         path.find("Ainfo") == std::string::npos &&
         path.find("Ginfo") == std::string::npos && path.find(kHistory) != 0;
}

struct Fate {
  const char* Name;
  TAfter How;
  bool (*Garbles)(const std::string& path);
};
const Fate kFates[] = {
    {"a kill (every write kept)", TAfter::Keep, &AnyFile},
    {"dropped", TAfter::Drop, &AnyFile},
    {"garbled in the data files", TAfter::Garble, &DataFile},
    {"mixed", TAfter::Mixed, &AnyFile},
    {"torn", TAfter::Torn, &AnyFile},
    {"torn and zeroed", TAfter::Zeroed, &AnyFile},
};

FileSet Generated(uint64_t seed, int64_t frames) {
  SampleOptions o;
  o.Seed = seed;
  o.Frames = frames;
  o.ClientGraphics = 50;
  o.MaxActions = 4;
  return GeneratedSet(o);
}

void Place(MemoryFileSystem& fs, const UpdatePaths& p, const FileSet& set) {
  for (TArchive k : kArchives) fs.Put(p.Update[k], set.Of({TSide::Update, k}));
}

void Merge(TFileSystem& fs, bool again = false) {
  Updater u(fs);
  u.HistoryFolder = kHistory;
  u.Again = again;
  ASSERT_TRUE(u.Open());
  u.Merge(nullptr);
  u.Finish();
}

// The client archives after the reference pass merged the sets in order.
FileSet Reference(const FileSet& client, std::vector<const FileSet*> sets) {
  MemoryFileSystem fs;
  const UpdatePaths p;
  client.PutInto(fs, p);
  for (const FileSet* s : sets) {
    Place(fs, p, *s);
    ReferenceMerge(fs, p, nullptr);
  }
  return Snapshot(fs, p);
}

size_t UndoAll(TFileSystem& fs) {
  size_t n = 0;
  for (;; ++n) {
    try {
      HistoryJournal(fs).UndoLast(kHistory, UpdatePaths());
    } catch (const EUpdateError& e) {
      EXPECT_EQ(e.Id, TMsg::NothingToUndo);
      return n;
    }
  }
}

// Which merge of three is taken out, and whether the third set is the
// second merged again (two saved sets of one content: a cut between the
// first's deletion and its line must not take the second for it).
struct Case {
  const char* Name;
  int64_t Number;
  bool ThirdIsSecond;
  // The next run: the engine's --forget (which finishes the removal first,
  // its cut passes settled by it, never given up), else any run's finish.
  bool NextForgets = false;
};

class RemovalCut : public ::testing::TestWithParam<Case> {};

TEST_P(RemovalCut, AtEveryChangeTheNextRunEndsItDoneOrNotBegun) {
  const Case& c = GetParam();
  const UpdatePaths p;
  const FileSet first = Generated(41, 150), second = Generated(42, 90),
                third = c.ThirdIsSecond ? second : Generated(43, 200);
  const FileSet pristine = first;  // its own set is the first
  MemoryFileSystem merged;
  pristine.PutInto(merged, p);
  Merge(merged);
  Place(merged, p, second);
  Merge(merged, false);
  Place(merged, p, third);
  Merge(merged, c.ThirdIsSecond);
  const FileSet standing = Snapshot(merged, p);
  std::vector<const FileSet*> others = {&first, &second, &third};
  others.erase(others.begin() + (c.Number - 1));
  const FileSet done = Reference(pristine, others);
  ASSERT_TRUE(
      SameClient(standing, Reference(pristine, {&first, &second, &third})));

  size_t changes = 0;
  {
    MemoryFileSystem disk = merged;
    CutFileSystem fs(disk);
    MergeRemoval(fs, p, kHistory).Remove(c.Number, false);
    changes = fs.Changes;
    ASSERT_TRUE(SameClient(Snapshot(disk, p), done));
  }
  ASSERT_GT(changes, 20u);
  size_t cases = 0, endedDone = 0, endedNotBegun = 0;
  for (size_t at = 0; at < changes; ++at) {
    for (const Fate& fate : kFates) {
      const std::string what =
          "cut at change " + std::to_string(at) + ", " + fate.Name;
      MemoryFileSystem disk = merged;
      {
        CutFileSystem fs(disk);
        fs.CutAt = at;
        try {
          MergeRemoval(fs, p, kHistory).Remove(c.Number, false);
        } catch (const PowerCut&) {
        }
        fs.Restore(fate.How, at, fate.Garbles);
        if (fate.How != TAfter::Keep) disk.Boot += ", then again";
      }
      ++cases;
      // The next run: it finishes a removal cut short, or finds none.
      try {
        if (c.NextForgets) {
          disk.State = kHistory;
          Engine(disk).Forget();
        } else {
          MergeRemoval(disk, p, kHistory).FinishCutShort();
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
        continue;
      }
      const FileSet after = Snapshot(disk, p);
      const bool isDone = SameClient(after, done);
      const bool notBegun = SameClient(after, standing);
      EXPECT_TRUE(isDone || notBegun) << what;
      endedDone += isDone;
      endedNotBegun += notBegun;
      const VerifyReport report = VerifyArchives(disk, p);
      EXPECT_TRUE(report.Clean() && report.RepairableTails == 0)
          << what << "\n"
          << Describe(report);
      // The history goes on from there.
      if (notBegun) {
        MergeRemoval(disk, p, kHistory).Remove(c.Number, false);
        EXPECT_TRUE(SameClient(Snapshot(disk, p), done)) << what;
      }
      EXPECT_EQ(UndoAll(disk), 2u) << what;
      EXPECT_TRUE(SameClient(Snapshot(disk, p), pristine)) << what;
    }
  }
  std::cout << c.Name << ": removal cuts simulated: " << cases << " ("
            << changes << " changes in a removal); " << endedDone
            << " ended as the removal done, " << endedNotBegun
            << " as not begun\n";
  EXPECT_GT(endedDone, 0u);
  EXPECT_GT(endedNotBegun, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalCut,
    ::testing::Values(Case{"TheFirstOfThree", 1, false},
                      Case{"TheSecondOfThree", 2, false},
                      Case{"TheFirstBeforeOneSetTwice", 1, true},
                      Case{"TheFirstThenForget", 1, false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
