// The power goes at every write, flush and truncation of a whole run, and
// the disk keeps, drops or garbles what was not flushed. Afterwards nothing
// the client held has changed, every record points at data that is there,
// and running the merge again completes it as the plain pass would.
//
// A garbled unflushed write to a data file is harmless: the tool writes an
// index record only after the data it points at is flushed. A garbled
// unflushed write to an index file is not something a tool that may create
// no other file can undo; the last test states what still holds then.
#include <gtest/gtest.h>

#include <iostream>

#include "tests/robustness/CutFileSystem.h"
#include "tests/robustness/Samples.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"

namespace {

using TAfter = CutFileSystem::TAfter;

FileSet Set() {
  SampleOptions o;
  o.Seed = 21;
  o.Frames = 4000;  // graphic data several times the transfer buffer
  o.ClientGraphics = 300;
  return GeneratedSet(o);
}

bool DataFile(const std::string& path) {
  return path.find("Anime_puk3_2") != std::string::npos ||
         path.find("Graphic_puk3_1") != std::string::npos;
}
bool AnyFile(const std::string&) { return true; }

// Runs the whole tool on fs until it ends or the power goes.
void RunTool(CutFileSystem& fs) {
  try {
    Updater updater(fs);
    updater.Open();
    updater.Merge(nullptr);
    updater.Finish();
  } catch (const PowerCut&) {
  }
}

// Runs the whole tool, cut at change `at`; true when it ran to the end.
bool RunCut(MemoryFileSystem& disk, size_t at, size_t* changes) {
  CutFileSystem fs(disk);
  fs.CutAt = at;
  RunTool(fs);
  if (changes) *changes = fs.Changes;
  return !fs.Cut;
}

size_t ChangesOfACleanRun(const FileSet& set) {
  MemoryFileSystem disk;
  set.PutInto(disk, UpdatePaths());
  size_t changes = 0;
  EXPECT_TRUE(RunCut(disk, SIZE_MAX, &changes));
  return changes;
}

struct Cut {
  size_t At;
  TAfter How;
};

FileSet AfterCut(const FileSet& set, Cut c,
                 bool (*garble)(const std::string&)) {
  MemoryFileSystem disk;
  set.PutInto(disk, UpdatePaths());
  CutFileSystem fs(disk);
  fs.CutAt = c.At;
  RunTool(fs);
  fs.Restore(c.How, c.At, garble);
  return Snapshot(disk, UpdatePaths());
}

const char* Name(TAfter how) {
  switch (how) {
    case TAfter::Drop:
      return "dropped";
    case TAfter::Keep:
      return "kept";
    case TAfter::Garble:
      return "garbled";
    case TAfter::Mixed:
      return "mixed";
    case TAfter::Torn:
      return "torn";
  }
  return "?";
}

TEST(PowerCut, AtEveryChangeTheClientStaysSoundAndTheMergeCompletesOnRerun) {
  const UpdatePaths p;
  const FileSet set = Set();
  const size_t changes = ChangesOfACleanRun(set);
  ASSERT_GT(changes, 8u);
  size_t cases = 0, torn = 0;
  // Cuts at the deletions of the update set come after a merge that is on
  // disk; they are checked by the last test.
  for (size_t at = 0; at < changes - 4; ++at) {
    for (TAfter how : {TAfter::Drop, TAfter::Keep, TAfter::Garble,
                       TAfter::Mixed, TAfter::Torn}) {
      const std::string what =
          "cut at change " + std::to_string(at) + ", unflushed " + Name(how);
      const FileSet cut = AfterCut(set, {at, how}, &DataFile);
      ++cases;
      ASSERT_TRUE(SameUpdateSet(cut, set)) << what;
      EXPECT_TRUE(OnlyAppended(set, cut)) << what;
      MemoryFileSystem disk;
      cut.PutInto(disk, p);
      // Sound, or with a partial record at the end of an index that the
      // next merge cuts off.
      const VerifyReport report = VerifyArchives(disk, p);
      EXPECT_TRUE(report.Clean()) << what << "\n" << Describe(report);
      if (how != TAfter::Torn) EXPECT_EQ(report.RepairableTails, 0) << what;
      torn += report.RepairableTails > 0;

      // Again, after the cut: the plain pass over the same folder, its
      // torn tails cut first, says what the client must end as.
      MemoryFileSystem expected;
      cut.PutInto(expected, p);
      ReferenceRepair(expected, p);
      ReferenceMerge(expected, p, nullptr);
      Updater updater(disk);
      ASSERT_TRUE(updater.Open()) << what;
      updater.Merge(nullptr);
      updater.Finish();
      EXPECT_TRUE(SameClient(Snapshot(disk, p), Snapshot(expected, p))) << what;
      const VerifyReport after = VerifyArchives(disk, p);
      EXPECT_TRUE(after.Clean() && after.RepairableTails == 0) << what;
    }
  }
  std::cout << "power cuts simulated: " << cases << " (" << changes
            << " changes in a run), " << torn << " leaving a torn index tail\n";
  EXPECT_GT(torn, 0u);
}

// When the disk may garble unflushed index writes too, the client's own
// records and every record flushed before the cut stay intact; only records
// of the last unflushed index write may be garbage, and the checker is what
// finds them (a graphic record always, through its number; an animation
// record when it points outside).
TEST(PowerCut, GarbledIndexWritesOnlyTouchRecordsOfTheCutPass) {
  const UpdatePaths p;
  const FileSet set = Set();
  const size_t changes = ChangesOfACleanRun(set);
  size_t found = 0;
  for (size_t at = 0; at < changes; ++at) {
    const FileSet cut = AfterCut(set, {at, TAfter::Garble}, &AnyFile);
    EXPECT_TRUE(OnlyAppended(set, cut)) << at;
    MemoryFileSystem disk;
    cut.PutInto(disk, p);
    const VerifyReport report = VerifyArchives(disk, p);
    for (const VerifyFinding& f : report.Findings) {
      const int64_t first =
          int64_t((f.Path == p.Animeinfo ? set.Animeinfo.size() / 12
                                         : set.Graphicinfo.size() / 40));
      EXPECT_GE(f.Record, first) << at << ": " << f.Message;
    }
    found += !report.Clean();
  }
  std::cout << "cuts whose garbled index writes the checker reports: " << found
            << " of " << changes << "\n";
}

}  // namespace
