// Whether a set placed again is one the client holds, decided by what the
// client archives hold (its pass replayed where the history says it
// began), through whole runs on the memory file system: another version of
// a set, a set whose bytes are gone, the first part of a set (a download
// cut short) completed or not, a folder moved to another disk, and a set
// asked to be merged again while an earlier merge of it stands undeleted.
#include <gtest/gtest.h>

#include "tests/support/GeneratedSet.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"
#include "updater/history/HistoryJournal.h"

namespace {

const char kHistory[] = "/state";

FileSet Generated(uint64_t seed, int64_t frames = 120) {
  SampleOptions o;
  o.Seed = seed;
  o.Frames = frames;
  o.ClientGraphics = 30;
  o.MaxActions = 3;
  return GeneratedSet(o);
}

// The update set of `from` beside the client archives of `client`.
FileSet WithSet(FileSet client, const FileSet& from) {
  for (TArchive k : kArchives)
    client.Of({TSide::Update, k}) = from.Of({TSide::Update, k});
  return client;
}

void Place(MemoryFileSystem& fs, const UpdatePaths& p, const FileSet& set) {
  for (TArchive k : kArchives) fs.Put(p.Update[k], set.Of({TSide::Update, k}));
}

// The client after the plain pass merged each set in turn.
FileSet Reference(FileSet client, std::initializer_list<const FileSet*> sets) {
  const UpdatePaths p;
  MemoryFileSystem fs;
  client.PutInto(fs, p);
  for (const FileSet* s : sets) {
    Place(fs, p, *s);
    ReferenceMerge(fs, p, nullptr);
  }
  return Snapshot(fs, p);
}

// A run: its finding before the merge, and, when asked, the merge.
struct RunResult {
  std::optional<EarlierMergeFound> Found;
  std::vector<RecoveryNote> Notes;
};
RunResult RunTool(MemoryFileSystem& fs, const UpdatePaths& p, bool merge,
                  bool again = false) {
  Updater u(fs, p.Root);
  u.HistoryFolder = kHistory;
  EXPECT_TRUE(u.Open());
  RunResult r;
  r.Found = u.EarlierMerge();
  if (merge) {
    u.Again = again;
    u.Merge(nullptr);
    u.Finish();
    r.Notes = u.Recovered();
  }
  return r;
}

// The client and set of `first` in place, merged, then each set of `then`
// placed and merged in turn.
void MergeInTurn(MemoryFileSystem& fs, const UpdatePaths& p,
                 const FileSet& first,
                 std::initializer_list<const FileSet*> then) {
  first.PutInto(fs, p);
  RunTool(fs, p, true);
  for (const FileSet* s : then) {
    Place(fs, p, *s);
    RunTool(fs, p, true);
  }
}

// The same set with other graphic bytes: the same animation index and
// sizes, other content (a corrected re-release).
FileSet OtherVersion(const FileSet& s) {
  FileSet v = s;
  for (uint8_t& b : v.G) b = uint8_t(b ^ 0x5A);
  return v;
}

TEST(MergedAlready, AnotherVersionOfTheSetIsToldAsSuch) {
  const UpdatePaths p;
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, p);
  fs.Clock = kSomeTime;
  RunTool(fs, p, true);
  Place(fs, p, OtherVersion(set));
  const RunResult again = RunTool(fs, p, false);
  ASSERT_TRUE(again.Found.has_value());
  EXPECT_EQ(again.Found->Relation, TSetRelation::OtherVersion);
  EXPECT_EQ(again.Found->Merge.Time, kSomeTime);
  EXPECT_TRUE(again.Found->Undoable);
  // The same set again is this very set.
  Place(fs, p, set);
  EXPECT_EQ(RunTool(fs, p, false).Found->Relation, TSetRelation::SameSet);
}

// A backup from before the merge put back, then a larger set merged: the
// archives reach past where the first merge ended, but hold none of its
// bytes. Placed again, the first set merges without a question.
TEST(MergedAlready, ASetWhoseBytesAreGoneIsNoMergeOfIt) {
  const UpdatePaths p;
  const FileSet first = Generated(1, 60), larger = Generated(2, 200);
  MemoryFileSystem fs;
  first.PutInto(fs, p);
  RunTool(fs, p, true);
  for (TArchive k : kArchives)
    fs.Put(p.Client[k], first.Of({TSide::Client, k}));
  Place(fs, p, larger);
  RunTool(fs, p, true);
  Place(fs, p, first);
  const RunResult again = RunTool(fs, p, true);
  EXPECT_FALSE(again.Found.has_value());
  EXPECT_TRUE(SameClient(Snapshot(fs, p), Reference(first, {&larger, &first})));
}

// A merge undone, then a larger set merged from where it began: the
// archives reach past where the undone merge ended, but it is undone.
TEST(MergedAlready, AnUndoneMergeIsNoneWhateverGrewTheArchivesSince) {
  const UpdatePaths p;
  const FileSet first = Generated(1, 60), larger = Generated(2, 200);
  MemoryFileSystem fs;
  MergeInTurn(fs, p, first, {});
  HistoryJournal(fs).UndoLast(kHistory, p);
  Place(fs, p, larger);
  RunTool(fs, p, true);
  Place(fs, p, first);
  EXPECT_FALSE(RunTool(fs, p, false).Found.has_value());
}

// The advice a refusal gives rests on what an undo would take out: the
// merges after the one found.
TEST(MergedAlready, TheMergesAfterItAreNamed) {
  const UpdatePaths p;
  const FileSet a = Generated(1, 60), b = Generated(2, 60);
  MemoryFileSystem fs;
  MergeInTurn(fs, p, a, {&b});
  Place(fs, p, a);
  RunResult again = RunTool(fs, p, false);
  ASSERT_TRUE(again.Found.has_value());
  EXPECT_EQ(again.Found->After.size(), 1u);
  EXPECT_TRUE(again.Found->Undoable);
  // Something appended since: nothing takes it out.
  fs.Get(p.Client[TArchive::Graphic]).push_back(1);
  again = RunTool(fs, p, false);
  ASSERT_TRUE(again.Found.has_value());
  EXPECT_FALSE(again.Found->Undoable);
}

// The set's index cut short (3 whole records and 4 bytes), merged; then the
// whole set: only the animations that merge lacked are added, byte for
// byte what one merge of the whole set gives. Once more, the whole set is
// merged already.
TEST(MergedAlready, ADownloadCutShortIsCompletedByTheWholeSet) {
  const UpdatePaths p;
  const FileSet whole = Generated(3);
  ASSERT_GT(whole.Ainfo.size(), 5 * 12u);
  FileSet part = whole;
  part.Ainfo.resize(3 * 12 + 4);
  MemoryFileSystem fs;
  WithSet(whole, part).PutInto(fs, p);
  fs.Clock = kSomeTime;
  RunTool(fs, p, true);
  Place(fs, p, whole);
  {
    Updater u(fs, p.Root);
    u.HistoryFolder = kHistory;
    ASSERT_TRUE(u.Open());
    EXPECT_FALSE(u.EarlierMerge().has_value());
    ASSERT_TRUE(u.Completes().has_value());
    const MergeTotals check = u.Check(nullptr);
    EXPECT_EQ(check.Animations, int64_t(whole.Ainfo.size() / 12) - 3);
  }
  const RunResult completed = RunTool(fs, p, true);
  ASSERT_EQ(completed.Notes.size(), 1u);
  EXPECT_EQ(completed.Notes[0].Kind, RecoveryNote::TKind::Completed);
  EXPECT_EQ(completed.Notes[0].Time, kSomeTime);
  EXPECT_EQ(completed.Notes[0].Records, 3);
  EXPECT_TRUE(SameClient(Snapshot(fs, p), Reference(whole, {&whole})));
  Place(fs, p, whole);
  const RunResult again = RunTool(fs, p, false);
  ASSERT_TRUE(again.Found.has_value());
  EXPECT_EQ(again.Found->Relation, TSetRelation::SameSet);
  // Its first part, placed again, is held too.
  Place(fs, p, part);
  EXPECT_EQ(RunTool(fs, p, false).Found->Relation, TSetRelation::SameSet);
}

// Merged or appended after the part: the rest cannot be added to it; the
// whole set is told as holding its first animations already.
TEST(MergedAlready, APartWithSomethingAfterItIsTold) {
  const UpdatePaths p;
  const FileSet whole = Generated(3), other = Generated(4, 40);
  FileSet part = whole;
  part.Ainfo.resize(3 * 12);
  MemoryFileSystem fs;
  MergeInTurn(fs, p, WithSet(whole, part), {&other});
  Place(fs, p, whole);
  Updater u(fs, p.Root);
  u.HistoryFolder = kHistory;
  ASSERT_TRUE(u.Open());
  EXPECT_FALSE(u.Completes().has_value());
  const std::optional<EarlierMergeFound> found = u.EarlierMerge();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Relation, TSetRelation::Prefix);
  EXPECT_EQ(found->After.size(), 1u);
}

// The folder moved to another disk since its merge: its own history is
// found no more, but the merge's bytes are there, and so is the history
// that recorded them: the set placed again is told, with that history.
TEST(MergedAlready, FoundInTheHistoryOfTheFolderItWas) {
  const FileSet set = Generated(5);
  const UpdatePaths before("game"), after("/other-disk/game");
  MemoryFileSystem fs;
  set.PutInto(fs, before);
  const std::string history = HistoryFile(fs, kHistory, "game").Path();
  RunTool(fs, before, true);
  for (TArchive k : kArchives) {
    fs.Put(after.Client[k], fs.Get(before.Client[k]));
    fs.Files.erase(before.Client[k]);
  }
  Place(fs, after, set);
  const RunResult again = RunTool(fs, after, false);
  ASSERT_TRUE(again.Found.has_value());
  EXPECT_EQ(again.Found->Relation, TSetRelation::SameSet);
  EXPECT_EQ(again.Found->Elsewhere, history);
  EXPECT_FALSE(again.Found->Undoable);
}

// A merge that ended but whose set was not deleted (its folder could not
// be written): merged again as asked, the set given is merged, then
// deleted; never deleted unmerged.
TEST(MergedAlready, AskedAgainTheSetGivenIsMerged) {
  const UpdatePaths p;
  const FileSet set = Generated(6);
  MemoryFileSystem fs;
  set.PutInto(fs, p);
  for (TArchive k : kArchives) fs.Undeletable.insert(p.Update[k]);
  RunTool(fs, p, true);
  ASSERT_TRUE(fs.Has(p.UpdateIndex()));
  fs.Undeletable.clear();
  const RunResult again = RunTool(fs, p, true, true);
  EXPECT_TRUE(again.Notes.empty());
  EXPECT_TRUE(SameClient(Snapshot(fs, p), Reference(set, {&set, &set})));
  EXPECT_FALSE(fs.Has(p.UpdateIndex()));
}

}  // namespace
