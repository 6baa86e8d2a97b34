// The client known by its content when its folder's identity changed after
// a cut: the history found and taken up, the cut pass recovered as one
// clean merge, and undo on archives replaced by identical copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/GeneratedSet.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"
#include "updater/history/HistoryJournal.h"

namespace {

const char kHistory[] = "/state";

FileSet Generated(uint64_t seed) {
  SampleOptions o;
  o.Seed = seed;
  o.Frames = 300;
  o.ClientGraphics = 40;
  return GeneratedSet(o);
}

FileSet OneMerge(const FileSet& s) {
  MemoryFileSystem fs;
  const UpdatePaths p;
  s.PutInto(fs, p);
  ReferenceMerge(fs, p, nullptr);
  return Snapshot(fs, p);
}

// A pass of the set placed in p cut short as a kill leaves it: its start
// line recorded, the graphic data appended whole and some of the graphic
// index, no animation record.
void CutPass(MemoryFileSystem& fs, const UpdatePaths& p) {
  MemoryFileSystem done = fs;
  Updater u(done, p.Root);
  u.HistoryFolder = kHistory;
  ASSERT_TRUE(u.Open());
  u.Merge(nullptr);
  const std::string path = HistoryFile(done, kHistory, p.Root).Path();
  const Bytes& all = done.Get(path);
  const std::string text(all.begin(), all.end());
  const size_t cut = text.rfind('\n', text.find(" merged ")) + 1;
  fs.Folders.insert(kHistory);
  fs.Put(path, Bytes(all.begin(), all.begin() + cut));
  fs.Put(p.Client[TArchive::Graphic], done.Get(p.Client[TArchive::Graphic]));
  Bytes& gi = fs.Get(p.Client[TArchive::Graphicinfo]);
  gi.insert(gi.end(),
            done.Get(p.Client[TArchive::Graphicinfo]).begin() + gi.size(),
            done.Get(p.Client[TArchive::Graphicinfo]).begin() + gi.size() + 80);
}

// The eight files of `from` moved to `to` as new files (another disk).
void MoveFolder(MemoryFileSystem& fs, const UpdatePaths& from,
                const UpdatePaths& to) {
  for (ArchiveFile f : kArchiveFiles) {
    if (!fs.Has(from.Of(f))) continue;
    fs.Put(to.Of(f), fs.Get(from.Of(f)));
    fs.Files.erase(from.Of(f));
  }
}

void IdenticalCopies(MemoryFileSystem& fs, const UpdatePaths& p,
                     const std::string& tag) {
  for (TArchive k : kArchives)
    fs.Identities[p.Client[k]] = tag + " copy of " + p.Client[k];
}

std::vector<std::string> Histories(MemoryFileSystem& fs) {
  std::vector<std::string> names = fs.ListFiles(kHistory);
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<Updater> RunTool(MemoryFileSystem& fs, const UpdatePaths& p) {
  auto u = std::make_unique<Updater>(fs, p.Root);
  u->HistoryFolder = kHistory;
  EXPECT_TRUE(u->Open());
  u->Merge(nullptr);
  u->Finish();
  return u;
}

struct AfterCut {
  const char* Name;
  // What happened to the folder "game" after the cut; where it is now.
  std::function<UpdatePaths(MemoryFileSystem&)> Then;
};

const AfterCut kAfterCuts[] = {
    {"moved to another disk",
     [](MemoryFileSystem& fs) {
       const UpdatePaths to("/other-disk/game");
       MoveFolder(fs, UpdatePaths("game"), to);
       return to;
     }},
    {"mounted again under other numbers",
     [](MemoryFileSystem& fs) {
       const UpdatePaths p("game");
       fs.Identities["game"] = "game, mounted again";
       IdenticalCopies(fs, p, "mounted again:");
       return p;
     }},
    {"copied away and back",
     [](MemoryFileSystem& fs) {
       const UpdatePaths p("game"), away("/backup/game");
       MoveFolder(fs, p, away);
       MoveFolder(fs, away, p);
       fs.Identities["game"] = "game, copied back";
       return p;
     }},
    {"archives replaced by identical copies",
     [](MemoryFileSystem& fs) {
       const UpdatePaths p("game");
       IdenticalCopies(fs, p, "replaced:");
       return p;
     }},
};

void PrintTo(const AfterCut& c, std::ostream* os) { *os << c.Name; }

class ChangedIdentity : public testing::TestWithParam<AfterCut> {};

// The cut pass is found whatever became of the folder's identity, and cut
// back once: one clean merge, one history (taken up, nothing left behind
// to be recovered again); the merge is then undone on archives replaced
// by identical copies.
TEST_P(ChangedIdentity, IsRecoveredAsOneCleanMergeAndUndone) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, UpdatePaths("game"));
  CutPass(fs, UpdatePaths("game"));
  const UpdatePaths p = GetParam().Then(fs);
  const std::unique_ptr<Updater> u = RunTool(fs, p);
  ASSERT_EQ(u->Recovered().size(), 1u);
  EXPECT_EQ(u->Recovered()[0].Kind, RecoveryNote::TKind::CutBack);
  EXPECT_TRUE(SameClient(Snapshot(fs, p), OneMerge(set)));
  EXPECT_FALSE(fs.Has(p.UpdateIndex()));
  EXPECT_EQ(Histories(fs).size(), 1u);
  EXPECT_EQ(u->HistoryPath(), HistoryFile(fs, kHistory, p.Root).Path());

  IdenticalCopies(fs, p, "later:");
  HistoryJournal(fs).UndoLast(kHistory, p);
  EXPECT_TRUE(SameClient(Snapshot(fs, p), set));
}

INSTANTIATE_TEST_SUITE_P(, ChangedIdentity, testing::ValuesIn(kAfterCuts),
                         [](const testing::TestParamInfo<AfterCut>& i) {
                           std::string name;
                           for (const char* c = i.param.Name; *c; ++c)
                             if (isalnum((unsigned char)*c)) name += *c;
                           return name;
                         });

// An undo cut short (its first cut made: the animation index back where the
// merge began), then the folder moved to another disk: the undo's history
// is found by content and taken up, and the next --undo finishes it.
TEST(ByContent, AnUndoCutShortInAMovedFolderIsFinished) {
  const FileSet set = Generated(3);
  const UpdatePaths p("game");
  MemoryFileSystem fs;
  set.PutInto(fs, p);
  RunTool(fs, p);
  const std::string history = HistoryFile(fs, kHistory, "game").Path();
  // The undo's line recorded and its first cut made, as a kill leaves it.
  {
    MemoryFileSystem undone = fs;
    HistoryJournal(undone).UndoLast(kHistory, p);
    const Bytes& all = undone.Get(history);
    const std::string text(all.begin(), all.end());
    const size_t cut = text.rfind('\n', text.rfind(" undone ")) + 1;
    fs.Put(history, Bytes(all.begin(), all.begin() + cut));
    fs.Put(p.Client[TArchive::Animeinfo],
           undone.Get(p.Client[TArchive::Animeinfo]));
  }
  const UpdatePaths moved("/other-disk/game");
  MoveFolder(fs, p, moved);
  const UndoReport report = HistoryJournal(fs).UndoLast(kHistory, moved);
  EXPECT_TRUE(report.FinishedCutUndo);
  EXPECT_TRUE(SameClient(Snapshot(fs, moved), set));
  EXPECT_EQ(Histories(fs).size(), 1u);
}

// Of two histories with a pass cut short, only the one of this client's
// content is taken up; the other is left as it was.
TEST(ByContent, OnlyTheMatchingHistoryIsTakenUp) {
  const FileSet a = Generated(1), b = Generated(2);
  const UpdatePaths pa("a"), pb("b");
  MemoryFileSystem fs;
  a.PutInto(fs, pa);
  b.PutInto(fs, pb);
  CutPass(fs, pa);
  CutPass(fs, pb);
  const std::string ofB = HistoryFile(fs, kHistory, "b").Path();
  const Bytes historyOfB = fs.Get(ofB);
  const UpdatePaths moved("/other-disk/a");
  MoveFolder(fs, pa, moved);
  RunTool(fs, moved);
  EXPECT_TRUE(SameClient(Snapshot(fs, moved), OneMerge(a)));
  EXPECT_EQ(fs.Get(ofB), historyOfB);
  EXPECT_EQ(Histories(fs).size(), 2u);
}

// A copy of the folder made after the cut, the original still there
// with the same content: the copy takes a copy of the history, and each
// recovers its own cut pass once.
TEST(ByContent, ACopyMadeAfterTheCutTakesACopy) {
  const FileSet set = Generated(1);
  const UpdatePaths original("game"), copy("/copy/game");
  MemoryFileSystem fs;
  set.PutInto(fs, original);
  CutPass(fs, original);
  for (ArchiveFile f : kArchiveFiles)
    fs.Put(copy.Of(f), fs.Get(original.Of(f)));
  const std::string ofOriginal = HistoryFile(fs, kHistory, "game").Path();
  const Bytes history = fs.Get(ofOriginal);
  RunTool(fs, copy);
  EXPECT_TRUE(SameClient(Snapshot(fs, copy), OneMerge(set)));
  EXPECT_EQ(fs.Get(ofOriginal), history);
  const std::unique_ptr<Updater> u = RunTool(fs, original);
  ASSERT_EQ(u->Recovered().size(), 1u);
  EXPECT_TRUE(SameClient(Snapshot(fs, original), OneMerge(set)));
}

// Another client grown from the same one (a copy that merged another set
// since) put in the folder's place: the content before the cut pass's
// start is the same, but the bytes past it are not the pass's. The history
// is not taken up, and the set is merged onto that client as it stands.
TEST(ByContent, AClientGrownFromTheSameOneIsNotTakenForIt) {
  const FileSet set = Generated(1), other = Generated(2);
  const UpdatePaths p("game");
  MemoryFileSystem fs;
  set.PutInto(fs, p);
  CutPass(fs, p);
  const std::string cut = HistoryFile(fs, kHistory, "game").Path();
  const Bytes history = fs.Get(cut);
  // The original client with the other set merged; the cut pass's set
  // placed beside it.
  FileSet grown = set;
  for (TArchive k : kArchives)
    grown.Of({TSide::Update, k}) = other.Of({TSide::Update, k});
  grown = OneMerge(grown);
  for (TArchive k : kArchives)
    grown.Of({TSide::Update, k}) = set.Of({TSide::Update, k});
  // In a folder of its own put at the same path.
  fs.Identities["game"] = "another folder";
  IdenticalCopies(fs, p, "another folder's:");
  grown.PutInto(fs, p);
  RunTool(fs, p);
  EXPECT_TRUE(SameClient(Snapshot(fs, p), OneMerge(grown)));
  EXPECT_EQ(fs.Get(cut), history);
}

}  // namespace
