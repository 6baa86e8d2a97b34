// Which recorded merge makes a set "merged already": a table over histories
// built event by event, then the question asked of a real run's history.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/GeneratedSet.h"
#include "tests/support/HistoryFixture.h"
#include "updater/Updater.h"
#include "updater/history/EarlierMerge.h"
#include "updater/history/HistoryJournal.h"

namespace {

using K = HistoryEvent::TKind;

// Every set made here has the same four file sizes, so kThis and kOther differ in IndexHash alone:
// a lookup that went by size would take one for the other.
SetIdentity Set(uint64_t hash) {
  SetIdentity s;
  s.Files = Sizes(24, 60, 80, 100);
  s.IndexHash = hash;
  return s;
}

const SetIdentity kThis = Set(7), kOther = Set(8);
// Each step adds the sizes in Set() to the client's: 120 + 24 = 144, 500 + 60 = 560, 400 + 80 =
// 480, 900 + 100 = 1000, and the same again for kAfterTwo. Change one and the others must follow.
const FourSizes kBegin = Sizes(120, 500, 400, 900),
                kAfterOne = Sizes(144, 560, 480, 1000),
                kAfterTwo = Sizes(168, 620, 560, 1100);

// What sizes means depends on the kind: before the pass for Merge, after it for Merged. For Undo
// it is the size gone back to, with from the size left behind.
HistoryEvent Event(K kind, int64_t time, const SetIdentity& set = {},
                   const FourSizes& sizes = {}, const FourSizes& from = {}) {
  HistoryEvent e;
  e.Kind = kind;
  e.Time = time;
  e.Set = set;
  e.Sizes = sizes;
  e.From = from;
  return e;
}

// A whole merge: begun at time, ended, its set deleted.
std::vector<HistoryEvent> Merged(int64_t time, const SetIdentity& set,
                                 const FourSizes& from, const FourSizes& to) {
  // Only the first event names the set; the two after it belong to that merge by their order. Rows
  // that stop before Deleted expect no merge to be found.
  return {Event(K::Merge, time, set, from), Event(K::Merged, time, {}, to),
          Event(K::Deleted, time)};
}

// Keeps the order given, and the events are applied in that order, so the oldest part must come
// first.
std::vector<HistoryEvent> Join(std::vector<std::vector<HistoryEvent>> parts) {
  std::vector<HistoryEvent> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Case {
  const char* Name;
  std::vector<HistoryEvent> Events;
  // The client's sizes when the question is asked, which the replay below compares with the end of
  // a recorded merge.
  FourSizes Now;
  int64_t Expected;  // the time of the merge found; 0: none
};

TEST(EarlierMerge, FoundOnlyForAWholeMergeOfTheSameSetStillInTheClient) {
  // The last rows work in pairs: an unfinished second pass of kThis hides its earlier whole merge
  // (0), while an unfinished pass of kOther leaves it found (100).
  const Case cases[] = {
      {"no merge recorded", {}, kBegin, 0},
      {"this set merged", Merged(100, kThis, kBegin, kAfterOne), kAfterOne,
       100},
      {"another set merged", Merged(100, kOther, kBegin, kAfterOne), kAfterOne,
       0},
      {"this set, then another: the first still counts",
       Join({Merged(100, kThis, kBegin, kAfterOne),
             Merged(200, kOther, kAfterOne, kAfterTwo)}),
       kAfterTwo, 100},
      {"merged twice: the last one named",
       Join({Merged(100, kThis, kBegin, kAfterOne),
             Merged(200, kThis, kAfterOne, kAfterTwo)}),
       kAfterTwo, 200},
      {"merged, then undone: placed again it merges without a question",
       Join({Merged(100, kThis, kBegin, kAfterOne),
             {Event(K::Undo, 150, {}, kBegin, kAfterOne),
              Event(K::Undone, 150)}}),
       kBegin, 0},
      {"the client is smaller than the merge left it (a fresh copy)",
       Merged(100, kThis, kBegin, kAfterOne), kBegin, 0},
      {"its pass cut short: the recovery finishes it",
       {Event(K::Merge, 100, kThis, kBegin)},
       kAfterOne,
       0},
      {"its pass ended, the set not deleted: the recovery deletes it",
       {Event(K::Merge, 100, kThis, kBegin),
        Event(K::Merged, 100, {}, kAfterOne)},
       kAfterOne,
       0},
      {"merged whole once, then a second pass of it cut short",
       Join({Merged(100, kThis, kBegin, kAfterOne),
             {Event(K::Merge, 200, kThis, kAfterOne)}}),
       kAfterTwo, 0},
      {"another set's pass cut short after this set's whole merge",
       Join({Merged(100, kThis, kBegin, kAfterOne),
             {Event(K::Merge, 200, kOther, kAfterOne)}}),
       kAfterTwo, 100},
      {"a pass cut short and cut off is no merge",
       {Event(K::Merge, 100, kThis, kBegin), Event(K::Recovered, 120)},
       kBegin,
       0},
  };
  for (const Case& c : cases) {
    // A new history for each row, so that no event carries over into the next.
    MergeHistory history;
    for (const HistoryEvent& e : c.Events) history.Apply(e);
    // The replay finds a merge's bytes where the archives reach its end
    // (what the table's sizes stand for).
    const auto replay = [&c](const MergeRecord& m, int64_t) {
      PassProof proof;
      proof.Appended = Sizes(1, 1, 1, 1);
      // With the client back at kBegin, a merge that ended at kAfterOne fails to match, as 120 <
      // 144; at kAfterTwo it still matches, as 168 >= 144.
      for (TArchive k : kArchives) proof.Matched[k] = c.Now[k] >= m.End[k];
      return proof;
    };
    const auto noPrefix = [](const SetIdentity&) { return false; };
    const std::optional<EarlierMergeFound> found =
        EarlierMergeOf(history, kThis, c.Now, noPrefix, replay);
    // Since 0 stands for none, no row may record its merge at time 0.
    EXPECT_EQ(found ? found->Merge.Time : 0, c.Expected) << c.Name;
  }
}

// Through the Updater: a set extracted again after its merge is told, with
// the time of that merge; after an undo it is not.
TEST(EarlierMerge, ARunTellsTheSetPlacedAgainUntilItsMergeIsUndone) {
  const char kHistory[] = "/state/graphic-updater";
  const UpdatePaths paths;
  SampleOptions o;
  o.Seed = 11;
  const FileSet set = GeneratedSet(o);
  MemoryFileSystem fs;
  fs.Clock = 1700000000;
  set.PutInto(fs, paths);
  // Each run opens a new Updater, so what it tells of an earlier merge can come only from the file
  // system. The question is asked before Merge, or the run would find its own merge.
  const auto run = [&](bool merge) {
    Updater u(fs);
    u.HistoryFolder = kHistory;
    EXPECT_TRUE(u.Open());
    const std::optional<EarlierMergeFound> earlier = u.EarlierMerge();
    if (merge) {
      u.Merge(nullptr);
      u.Finish();
    }
    return earlier;
  };
  // Puts back the update archives alone; the client keeps its merged bytes, which the next
  // question depends on.
  const auto place = [&] {
    for (TArchive k : kArchives)
      fs.Put(paths.Update[k], set.Of({TSide::Update, k}));
  };
  EXPECT_FALSE(run(true).has_value());
  place();
  const std::optional<EarlierMergeFound> again = run(false);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->Merge.Time, 1700000000);
  EXPECT_EQ(again->Relation, TSetRelation::SameSet);
  EXPECT_TRUE(again->Undoable);
  EXPECT_TRUE(again->After.empty());
  // Asked, the set stays and the client is as it was.
  EXPECT_TRUE(fs.FileExists(paths.UpdateIndex()));
  // The set placed above is still there, as the last run did not merge it, so the final run
  // differs only by the undo.
  HistoryJournal(fs).UndoLast(kHistory, paths);
  EXPECT_FALSE(run(false).has_value());
}

}  // namespace
