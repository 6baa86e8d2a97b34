// The power goes at every change of a whole run (every write, flush,
// truncation, deletion and creation, the merge history's own included), and
// the disk keeps, drops, garbles, tears or zeroes what was not flushed
// (deletions included: one whose folder was not flushed may come undone).
// Afterwards nothing the client held has changed; and the next run leaves the
// client archives exactly as one clean merge of the set onto the original
// client would (the plain reference pass), with nothing appended left over, and
// the update set deleted. The history is what makes that so: the next run cuts
// off what a cut pass appended before it merges again, and deletes, without
// merging again, a set whose merge was on disk. The same holds for a cut
// undo, which the next run finishes.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/robustness/CutFileSystem.h"
#include "tests/robustness/Samples.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"
#include "updater/history/HistoryJournal.h"

namespace {

using TAfter = CutFileSystem::TAfter;

// Where the runs keep their history, in the memory file system.
const char kHistory[] = "/state/graphic-updater";

FileSet Set() {
  SampleOptions o;
  o.Seed = 21;
  o.Frames = 4000;  // graphic data several times the transfer buffer
  o.ClientGraphics = 300;
  return GeneratedSet(o);
}

bool IndexOrHistory(const std::string& path) {
  return path.find("info_puk3") != std::string::npos ||
         path.find(kHistory) == 0;
}
bool DataFile(const std::string& path) { return !IndexOrHistory(path); }
bool AnyFile(const std::string&) { return true; }

// What the disk makes of the writes not yet flushed.
struct Fate {
  const char* Name;
  TAfter How;
  bool (*Garbles)(const std::string& path);
};
const Fate kFates[] = {
    {"dropped", TAfter::Drop, &AnyFile},
    {"kept", TAfter::Keep, &AnyFile},
    {"garbled in the data files", TAfter::Garble, &DataFile},
    // The last index write and the history's last line too.
    {"garbled anywhere", TAfter::Garble, &AnyFile},
    {"mixed", TAfter::Mixed, &AnyFile},
    {"torn", TAfter::Torn, &AnyFile},
    // A new size kept, its bytes not: a torn index whose tail reads as
    // zeros, a last whole record of zeros before it.
    {"torn and zeroed", TAfter::Zeroed, &AnyFile},
};

bool GarblesIndexes(const Fate& f) {
  return ((f.How == TAfter::Garble || f.How == TAfter::Mixed) &&
          f.Garbles == &AnyFile) ||
         f.How == TAfter::Zeroed;
}

// The whole tool on fs, until it ends or the power goes.
void RunTool(TFileSystem& fs) {
  try {
    Updater updater(fs);
    updater.HistoryFolder = kHistory;
    if (!updater.Open()) return;
    updater.Merge(nullptr);
    updater.Finish();
  } catch (const PowerCut&) {
  }
}

// The run, cut at change `at`, and the disk as the fate leaves it; the
// cutting file system's count of changes and deletions through `cut`.
void RunCut(MemoryFileSystem& disk, size_t at, const Fate& fate,
            CutFileSystem* seen = nullptr) {
  CutFileSystem fs(disk);
  fs.CutAt = at;
  RunTool(fs);
  fs.Restore(fate.How, at, fate.Garbles);
  // The power came back: the system started again.
  disk.Boot += ", then again";
  if (seen) {
    seen->Changes = fs.Changes;
    seen->DeletedAt = fs.DeletedAt;
  }
}

// The changes of a whole run, and where its deletions come.
CutFileSystem CleanRun(const FileSet& set, MemoryFileSystem& disk) {
  set.PutInto(disk, UpdatePaths());
  CutFileSystem seen(disk);
  RunCut(disk, SIZE_MAX, kFates[0], &seen);
  return seen;
}

// One clean merge of the set onto the original client, by the plain pass.
FileSet MergedOnce(const FileSet& set) {
  MemoryFileSystem fs;
  set.PutInto(fs, UpdatePaths());
  ReferenceMerge(fs, UpdatePaths(), nullptr);
  return Snapshot(fs, UpdatePaths());
}

TEST(PowerCut, AtEveryChangeTheNextRunLeavesExactlyOneMerge) {
  const UpdatePaths p;
  const FileSet set = Set();
  const FileSet once = MergedOnce(set);
  MemoryFileSystem clean;
  const CutFileSystem run = CleanRun(set, clean);
  const size_t changes = run.Changes;
  ASSERT_TRUE(SameClient(Snapshot(clean, p), once));
  ASSERT_GT(changes, 8u);
  size_t cases = 0, torn = 0, cutBack = 0, mergedBefore = 0, undeleted = 0,
         foldersLost = 0;
  for (size_t at = 0; at < changes; ++at) {
    for (const Fate& fate : kFates) {
      const std::string what =
          "cut at change " + std::to_string(at) + ", unflushed " + fate.Name;
      // The first merge on this machine: no state folder yet. The run
      // makes it, and a cut may take it, with the history in it.
      MemoryFileSystem disk;
      set.PutInto(disk, p);
      ASSERT_FALSE(disk.FolderExists("/state"));
      RunCut(disk, at, fate);
      ++cases;
      foldersLost += !disk.FolderExists(kHistory) && at > 0;
      // Deleted before the cut, back after it.
      undeleted +=
          at > run.DeletedAt.at(p.UpdateIndex()) && disk.Has(p.UpdateIndex());
      const FileSet cut = Snapshot(disk, p);
      EXPECT_TRUE(OnlyAppended(set, cut)) << what;
      if (!GarblesIndexes(fate)) {
        // Sound, or with a partial record at the end of an index that the
        // next merge cuts off; GarbledIndexWrites says what holds else.
        const VerifyReport report = VerifyArchives(disk, p);
        EXPECT_TRUE(report.Clean()) << what << "\n" << Describe(report);
        if (fate.How != TAfter::Torn) {
          EXPECT_EQ(report.RepairableTails, 0) << what;
        }
        torn += report.RepairableTails > 0;
      }

      // The next run.
      Updater next(disk);
      next.HistoryFolder = kHistory;
      if (next.Open()) {
        next.Merge(nullptr);
        next.Finish();
        EXPECT_FALSE(next.HistoryProblem()) << what;
        for (const RecoveryNote& n : next.Recovered()) {
          cutBack += n.Kind == RecoveryNote::TKind::CutBack && n.From != n.To;
          mergedBefore += n.Kind == RecoveryNote::TKind::MergedBefore;
        }
      } else {
        // Only a cut after its deletion leaves no update index.
        EXPECT_GT(at, run.DeletedAt.at(p.UpdateIndex())) << what;
      }
      EXPECT_TRUE(SameClient(Snapshot(disk, p), once)) << what;
      // The whole update set is gone, whatever deletions the cut undid or
      // left half made.
      for (TArchive k : kArchives)
        EXPECT_FALSE(disk.Has(p.Update[k])) << what << ": " << p.Update[k];
      const VerifyReport after = VerifyArchives(disk, p);
      EXPECT_TRUE(after.Clean() && after.RepairableTails == 0) << what;
    }
  }
  std::cout << "power cuts simulated: " << cases << " (" << changes
            << " changes in a run); the next run cut off a cut pass's bytes "
            << cutBack << " times, found the merge on disk " << mergedBefore
            << " times; " << torn << " cuts left a torn index tail, "
            << undeleted << " undid a deletion, " << foldersLost
            << " took the history's new folder\n";
  EXPECT_GT(torn, 0u);
  EXPECT_GT(undeleted, 0u);
  EXPECT_GT(foldersLost, 0u);
  EXPECT_GT(cutBack, 0u);
  EXPECT_GT(mergedBefore, 0u);
}

// Between the flush of the history line that ends a merge and the deletion
// of the update set: the next run deletes the set and appends nothing.
TEST(PowerCut, BeforeTheDeletionTheNextRunDeletesTheSetAndAppendsNothing) {
  const UpdatePaths p;
  const FileSet set = Set();
  const FileSet once = MergedOnce(set);
  MemoryFileSystem clean;
  const size_t at = CleanRun(set, clean).DeletedAt.at(p.UpdateIndex());
  for (const Fate& fate : kFates) {
    MemoryFileSystem disk;
    set.PutInto(disk, p);
    RunCut(disk, at, fate);
    ASSERT_TRUE(SameUpdateSet(Snapshot(disk, p), set)) << fate.Name;

    disk.LogCalls = true;
    Updater next(disk);
    next.HistoryFolder = kHistory;
    ASSERT_TRUE(next.Open()) << fate.Name;
    int32_t last = 0;
    next.Merge([&last](int32_t percent) { last = percent; });
    next.Finish();
    EXPECT_TRUE(next.MergedBefore()) << fate.Name;
    EXPECT_EQ(last, 100) << fate.Name;
    const MergeTotals& t = next.Totals();
    EXPECT_EQ(t.Appended.Total(), 0) << fate.Name;
    for (const std::string& call : disk.Log) {
      const bool change = call.compare(0, 6, "write ") == 0 ||
                          call.compare(0, 9, "truncate ") == 0;
      EXPECT_TRUE(!change || call.find(kHistory) != std::string::npos)
          << fate.Name << ": " << call;
    }
    EXPECT_TRUE(SameClient(Snapshot(disk, p), once)) << fate.Name;
    for (TArchive k : kArchives)
      EXPECT_FALSE(disk.Has(p.Update[k])) << fate.Name << ": " << p.Update[k];
  }
}

// When the disk may garble unflushed index writes too, the client's own
// records and every record flushed before the cut stay intact; only records
// of the last unflushed index write may be garbage, and the checker is what
// finds them (a graphic record always, through its number; an animation
// record when it points outside). The next run removes them (above).
TEST(PowerCut, GarbledIndexWritesOnlyTouchRecordsOfTheCutPass) {
  const UpdatePaths p;
  const FileSet set = Set();
  MemoryFileSystem clean;
  const size_t changes = CleanRun(set, clean).Changes;
  size_t found = 0;
  for (size_t at = 0; at < changes; ++at) {
    MemoryFileSystem disk;
    set.PutInto(disk, p);
    RunCut(disk, at, kFates[3]);
    const FileSet cut = Snapshot(disk, p);
    EXPECT_TRUE(OnlyAppended(set, cut)) << at;
    const VerifyReport report = VerifyArchives(disk, p);
    for (const VerifyFinding& f : report.Findings) {
      const int64_t first = int64_t((f.Path == p.Client[TArchive::Animeinfo]
                                         ? set.Animeinfo.size() / 12
                                         : set.Graphicinfo.size() / 40));
      EXPECT_GE(f.Record, first) << at << ": " << Describe(report);
    }
    found += !report.Clean();
  }
  std::cout << "cuts whose garbled index writes the checker reports: " << found
            << " of " << changes << "\n";
  EXPECT_GT(found, 0u);
}

// An undo cut at every change: the next --undo finishes it (the client as
// it was before the merge); so does the next merge, which then merges the
// set placed again once, onto that client.
TEST(PowerCut, ACutUndoIsFinishedByTheNextRun) {
  const UpdatePaths p;
  const FileSet set = Set();
  const FileSet once = MergedOnce(set);
  MemoryFileSystem merged;
  CleanRun(set, merged);
  ASSERT_TRUE(SameClient(Snapshot(merged, p), once));

  auto undo = [&p](TFileSystem& fs) {
    try {
      HistoryJournal(fs).UndoLast(kHistory, p);
    } catch (const PowerCut&) {
    }
  };
  size_t changes = 0;
  {
    MemoryFileSystem disk = merged;
    disk.LogCalls = true;
    CutFileSystem fs(disk);
    undo(fs);
    changes = fs.Changes;
    ASSERT_TRUE(SameClient(Snapshot(disk, p), set));
    // Its first changes: the history line saying it begins, and its flush.
    std::vector<std::string> first;
    for (const std::string& call : disk.Log)
      if (call.compare(0, 6, "write ") == 0 ||
          call.compare(0, 6, "flush ") == 0)
        first.push_back(
            call.substr(0, 6) +
            (call.find(kHistory) != std::string::npos ? "history" : "archive"));
    ASSERT_GE(first.size(), 2u);
    ASSERT_EQ(first[0], "write history");
    ASSERT_EQ(first[1], "flush history");
  }
  ASSERT_GT(changes, 4u);
  size_t cases = 0;
  for (size_t at = 0; at < changes; ++at) {
    for (const Fate& fate : kFates) {
      for (bool thenMerge : {false, true}) {
        // Cut before its first line is surely on disk, the undo may never
        // have begun: a merge then would merge the set a second time.
        if (thenMerge && at < 2) continue;
        const std::string what = "undo cut at change " + std::to_string(at) +
                                 ", unflushed " + fate.Name +
                                 (thenMerge ? ", then a merge" : "");
        MemoryFileSystem disk = merged;
        {
          CutFileSystem fs(disk);
          fs.CutAt = at;
          undo(fs);
          fs.Restore(fate.How, at, fate.Garbles);
          // The power came back: the system started again.
          disk.Boot += ", then again";
        }
        ++cases;
        EXPECT_TRUE(OnlyAppended(set, Snapshot(disk, p))) << what;
        if (!thenMerge) {
          try {
            HistoryJournal(disk).UndoLast(kHistory, p);
          } catch (const EUpdateError& e) {
            // The cut came after the undo's last line was on disk.
            EXPECT_EQ(e.Id, TMsg::NothingToUndo) << what;
          }
          EXPECT_TRUE(SameClient(Snapshot(disk, p), set)) << what;
          continue;
        }
        // The update set placed again, beside the archives as the cut left
        // them.
        for (TArchive k : kArchives)
          disk.Put(p.Update[k], set.Of({TSide::Update, k}));
        Updater next(disk);
        next.HistoryFolder = kHistory;
        ASSERT_TRUE(next.Open()) << what;
        next.Merge(nullptr);
        next.Finish();
        EXPECT_TRUE(SameClient(Snapshot(disk, p), once)) << what;
      }
    }
  }
  std::cout << "undo cuts simulated: " << cases << " (" << changes
            << " changes in an undo)\n";
}

}  // namespace
