// The merge history in use: where each line goes in a run, undo, what the
// start of a merge refuses, and a history that cannot be kept. Each result
// is held to the plain reference pass over the same sets.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/GeneratedSet.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/ReferencePass.h"
#include "updater/HistoryUndo.h"
#include "updater/MergeHistory.h"
#include "updater/Updater.h"

namespace {

using K = HistoryEvent::TKind;

const char kHistory[] = "/state/graphic-updater";
const UpdatePaths kPaths;

FileSet Generated(uint64_t seed) {
  SampleOptions o;
  o.Seed = seed;
  o.Frames = 300;
  o.ClientGraphics = 40;
  return GeneratedSet(o);
}

// The eight files as they stand (empty for a missing file).
FileSet Files(MemoryFileSystem& fs) { return Snapshot(fs, kPaths); }

// Places the update set of s beside the client archives as they are.
void PlaceSet(MemoryFileSystem& fs, const FileSet& s) {
  for (TArchive k : kArchives)
    fs.Put(kPaths.Update(k), s.Of({TSide::Update, k}));
}

// The client after the plain pass merged each set in turn onto client.
FileSet ReferenceClient(const FileSet& client,
                        std::initializer_list<const FileSet*> sets) {
  MemoryFileSystem fs;
  client.PutInto(fs, kPaths);
  for (const FileSet* s : sets) {
    PlaceSet(fs, *s);
    ReferenceMerge(fs, kPaths, nullptr);
  }
  return Files(fs);
}

// A whole run of the tool; its Updater for a look afterwards.
std::unique_ptr<Updater> RunTool(TFileSystem& fs,
                                 const std::string& history = kHistory) {
  auto u = std::make_unique<Updater>(fs);
  u->HistoryFolder = history;
  EXPECT_TRUE(u->Open());
  u->Merge(nullptr);
  u->Finish();
  return u;
}

std::string HistoryPath(MemoryFileSystem& fs) {
  return HistoryFile(fs, kHistory, kPaths.Root).Path();
}

MergeHistory HistoryIn(MemoryFileSystem& fs) {
  const Bytes& b = fs.Get(HistoryPath(fs));
  return MergeHistory::Parse(std::string(b.begin(), b.end()));
}

// Positions in the log of the first and last calls that match.
size_t First(const std::vector<std::string>& log, const std::string& call) {
  return size_t(std::find(log.begin(), log.end(), call) - log.begin());
}
size_t Last(const std::vector<std::string>& log, const std::string& call) {
  const auto at = std::find(log.rbegin(), log.rend(), call);
  return at == log.rend() ? log.size() : size_t(log.rend() - at - 1);
}
std::vector<size_t> All(const std::vector<std::string>& log,
                        const std::string& call) {
  std::vector<size_t> out;
  for (size_t k = 0; k < log.size(); ++k)
    if (log[k] == call) out.push_back(k);
  return out;
}

TEST(History, ThreeLinesInTheirPlacesEachFlushed) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  fs.LogCalls = true;
  RunTool(fs);
  const std::vector<std::string>& log = fs.Log;
  const std::string h = HistoryPath(fs);
  const std::vector<size_t> writes = All(log, "write " + h),
                            flushes = All(log, "flush " + h);
  ASSERT_EQ(writes.size(), 3u);
  ASSERT_EQ(flushes.size(), 3u);
  size_t firstArchiveWrite = log.size();
  for (const std::string* a :
       {&kPaths.Animeinfo, &kPaths.Anime, &kPaths.Graphicinfo, &kPaths.Graphic})
    firstArchiveWrite = std::min(firstArchiveWrite, First(log, "write " + *a));
  // Where the archives began: on the device before the first byte goes.
  EXPECT_LT(writes[0], flushes[0]);
  EXPECT_LT(flushes[0], firstArchiveWrite);
  // Where they ended: once the animation index is on the device, before
  // the update set is deleted.
  EXPECT_GT(writes[1], Last(log, "flush " + kPaths.Animeinfo));
  EXPECT_LT(flushes[1], First(log, "delete " + kPaths.Ainfo));
  // The deletion, after it.
  EXPECT_GT(writes[2], Last(log, "delete " + kPaths.G));

  const MergeHistory history = HistoryIn(fs);
  ASSERT_EQ(history.Merges().size(), 1u);
  const MergeRecord& m = history.Merges()[0];
  EXPECT_TRUE(m.Set == IdentityOf(set));
  EXPECT_TRUE(m.Start == ClientSizesOf(set));
  EXPECT_TRUE(m.End == ClientSizesOf(Files(fs)));
  EXPECT_TRUE(m.Completed && m.Deleted && !m.Undone);
  EXPECT_EQ(history.Pending(), MergeHistory::TPending::None);
}

TEST(History, UndoAfterOneAndAfterTwoMergesRestoresTheEarlierClient) {
  const FileSet first = Generated(1), second = Generated(2);
  MemoryFileSystem fs;
  first.PutInto(fs, kPaths);
  const FileSet original = Files(fs);
  RunTool(fs);
  const FileSet afterOne = Files(fs);
  ASSERT_TRUE(SameClient(afterOne, ReferenceClient(original, {&first})));
  PlaceSet(fs, second);
  RunTool(fs);
  ASSERT_TRUE(
      SameClient(Files(fs), ReferenceClient(original, {&first, &second})));

  UndoReport r = UndoLastMerge(fs, kPaths, kHistory);
  EXPECT_FALSE(r.FinishedCutUndo);
  EXPECT_TRUE(r.Set == IdentityOf(second));
  EXPECT_TRUE(r.To == ClientSizesOf(afterOne));
  EXPECT_FALSE(r.HistoryProblem);
  EXPECT_TRUE(SameClient(Files(fs), afterOne));
  r = UndoLastMerge(fs, kPaths, kHistory);
  EXPECT_TRUE(r.Set == IdentityOf(first));
  EXPECT_TRUE(SameClient(Files(fs), original));

  const Bytes history = fs.Get(HistoryPath(fs));
  try {
    UndoLastMerge(fs, kPaths, kHistory);
    ADD_FAILURE() << "undid a third merge of two";
  } catch (const EUpdateError& e) {
    EXPECT_EQ(e.Id, TUpdateErrorId::NothingToUndo);
  }
  EXPECT_TRUE(SameClient(Files(fs), original));
  EXPECT_EQ(fs.Get(HistoryPath(fs)), history);

  // Undone, a set placed again merges again.
  PlaceSet(fs, first);
  RunTool(fs);
  EXPECT_TRUE(SameClient(Files(fs), afterOne));
}

TEST(History, UndoIsRefusedOnceTheArchivesMovedOn) {
  const FileSet set = Generated(1);
  const struct {
    const char* Name;
    const std::string* Archive;
    int Change;  // bytes added (or, negative, cut)
  } cases[] = {
      {"a byte appended to the graphic data", &kPaths.Graphic, 1},
      {"a record appended to the animation index", &kPaths.Animeinfo, 12},
      {"the graphic index cut by a record", &kPaths.Graphicinfo, -40},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    set.PutInto(fs, kPaths);
    RunTool(fs);
    Bytes& archive = fs.Get(*c.Archive);
    archive.resize(size_t(int64_t(archive.size()) + c.Change), 7);
    const FileSet before = Files(fs);
    const Bytes history = fs.Get(HistoryPath(fs));
    try {
      UndoLastMerge(fs, kPaths, kHistory);
      ADD_FAILURE() << c.Name << ": undone";
    } catch (const EUpdateError& e) {
      EXPECT_EQ(e.Id, TUpdateErrorId::UndoMovedOn) << c.Name;
      EXPECT_EQ(e.Args.at(1), *c.Archive) << c.Name;
    }
    EXPECT_TRUE(SameClient(Files(fs), before)) << c.Name;
    EXPECT_EQ(fs.Get(HistoryPath(fs)), history) << c.Name;
  }
}

// A pass that was cut short: its line begun, the archives grown by what the
// cut left (here: the first bytes of a merge of the set, or other bytes).
struct CutPassCase {
  const char* Name;
  bool OtherSet;  // the cut pass was of another update set
  // The archives as the cut left them, from the original client and the
  // client one clean merge makes.
  FileSet (*Left)(const FileSet& original, const FileSet& merged);
  TUpdateErrorId Refused;  // Text: not refused
};

Bytes Prefix(const Bytes& b, size_t n) {
  return Bytes(b.begin(), b.begin() + n);
}

const CutPassCase kCutPasses[] = {
    {"nothing written", false,
     [](const FileSet& o, const FileSet&) { return o; }, TUpdateErrorId::Text},
    {"graphic bytes and records written", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       s.Graphicinfo = Prefix(m.Graphicinfo, o.Graphicinfo.size() + 100);
       return s;
     },
     TUpdateErrorId::Text},
    {"all but the last flush, the index garbled", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = m;
       for (size_t k = o.Animeinfo.size(); k < s.Animeinfo.size(); ++k)
         s.Animeinfo[k] = uint8_t(k * 77);
       return s;
     },
     TUpdateErrorId::Text},
    {"more than the set adds", false,
     [](const FileSet&, const FileSet& m) {
       FileSet s = m;
       s.Anime.push_back(0);
       return s;
     },
     TUpdateErrorId::CutMergeOutOfBounds},
    {"less than the client held", false,
     [](const FileSet& o, const FileSet&) {
       FileSet s = o;
       s.Graphic.pop_back();
       return s;
     },
     TUpdateErrorId::CutMergeOutOfBounds},
    {"another set's pass, grown", true,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       return s;
     },
     TUpdateErrorId::CutMergeOtherSet},
    {"another set's pass that wrote nothing", true,
     [](const FileSet& o, const FileSet&) { return o; }, TUpdateErrorId::Text},
};

void PrintTo(const CutPassCase& c, std::ostream* os) { *os << c.Name; }

class CutPass : public testing::TestWithParam<CutPassCase> {};

// Within what the pass could have left, its bytes are cut off and the merge
// ends as one clean merge; beyond it, the merge is refused and nothing at
// all changes.
TEST_P(CutPass, IsCutBackWithinBoundsAndRefusedBeyond) {
  const CutPassCase& c = GetParam();
  const FileSet set = Generated(1);
  const FileSet once = ReferenceClient(set, {&set});
  FileSet left = c.Left(set, once);
  left.Ainfo = set.Ainfo, left.A = set.A, left.Ginfo = set.Ginfo,
  left.G = set.G;
  MemoryFileSystem fs;
  left.PutInto(fs, kPaths);
  SetIdentity begun = IdentityOf(set);
  if (c.OtherSet) begun.IndexHash ^= 1;
  PutHistory(fs, kHistory, kPaths.Root,
             {MergeBegun(begun, ClientSizesOf(set))});
  const Bytes history = fs.Get(HistoryPath(fs));

  Updater updater(fs);
  updater.HistoryFolder = kHistory;
  ASSERT_TRUE(updater.Open());
  if (c.Refused != TUpdateErrorId::Text) {
    try {
      updater.Merge(nullptr);
      ADD_FAILURE() << "merged";
    } catch (const EUpdateError& e) {
      EXPECT_EQ(e.Id, c.Refused);
      EXPECT_EQ(e.Args.at(0), "2023-11-14 22:13:20 UTC");
      EXPECT_EQ(e.Args.back(), HistoryPath(fs));
    }
    const FileSet now = Files(fs);
    EXPECT_TRUE(SameClient(now, left));
    EXPECT_EQ(now.Ainfo, set.Ainfo);
    EXPECT_EQ(fs.Get(HistoryPath(fs)), history);
    return;
  }
  updater.Merge(nullptr);
  updater.Finish();
  EXPECT_TRUE(SameClient(Files(fs), once));
  EXPECT_FALSE(fs.Has(kPaths.Ainfo));
  ASSERT_EQ(updater.Recovered().size(), 1u);
  const RecoveryNote& n = updater.Recovered()[0];
  EXPECT_EQ(n.Kind, RecoveryNote::TKind::CutBack);
  EXPECT_TRUE(n.From == ClientSizesOf(left));
  EXPECT_TRUE(n.To == ClientSizesOf(set));
  EXPECT_EQ(n.Time, kSomeTime);
  // Settled: the cut pass, then this merge, whole.
  const MergeHistory h = HistoryIn(fs);
  EXPECT_EQ(h.Pending(), MergeHistory::TPending::None);
  ASSERT_EQ(h.Merges().size(), 2u);
  EXPECT_TRUE(h.Merges()[0].CutShort);
  EXPECT_TRUE(h.Merges()[1].Completed && h.Merges()[1].Deleted);
}

INSTANTIATE_TEST_SUITE_P(, CutPass, testing::ValuesIn(kCutPasses),
                         [](const testing::TestParamInfo<CutPassCase>& i) {
                           std::string name;
                           for (const char* p = i.param.Name; *p; ++p)
                             if (isalnum((unsigned char)*p)) name += *p;
                           return name;
                         });

// A check says what a merge would finish first, and writes nothing.
TEST(History, ACheckTellsTheRecoveryAndWritesNothing) {
  const FileSet set = Generated(1);
  const FileSet once = ReferenceClient(set, {&set});
  FileSet left = set;
  left.Graphic = once.Graphic;
  MemoryFileSystem fs;
  left.PutInto(fs, kPaths);
  PutHistory(fs, kHistory, kPaths.Root,
             {MergeBegun(IdentityOf(set), ClientSizesOf(set))});
  fs.LogCalls = true;
  Updater checker(fs);
  checker.HistoryFolder = kHistory;
  ASSERT_TRUE(checker.Open(Updater::TAccess::CheckOnly));
  const MergeTotals t = checker.Check();
  ASSERT_EQ(checker.Recovered().size(), 1u);
  EXPECT_TRUE(checker.Recovered()[0].From == ClientSizesOf(left));
  EXPECT_TRUE(checker.Recovered()[0].To == ClientSizesOf(set));
  EXPECT_EQ(t.Start, ClientSizesOf(set));
  EXPECT_EQ(t.Start.Total() + t.Appended.Total(), ClientSizesOf(once).Total());
  for (const std::string& call : fs.Log)
    EXPECT_TRUE(call.compare(0, 6, "write ") != 0 &&
                call.compare(0, 9, "truncate ") != 0 &&
                call.compare(0, 11, "makefolder ") != 0)
        << call;
  EXPECT_TRUE(SameClient(Files(fs), left));
}

// Deleted, then placed again: merged again, as the tool always did.
TEST(History, ASetPlacedAgainAfterItsDeletionIsMergedAgain) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  RunTool(fs);
  PlaceSet(fs, set);
  const std::unique_ptr<Updater> again = RunTool(fs);
  EXPECT_FALSE(again->MergedBefore());
  EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set, &set})));
}

// The history cannot be kept, in each way: the merge goes on as without one,
// says why, and leaves no line that would send a later run after it.
TEST(History, OneThatCannotBeKeptFailsNoMerge) {
  const FileSet set = Generated(1), other = Generated(2);
  const struct {
    const char* Name;
    std::string Folder;
    // Fails the calls on the history at and after the nth write to it.
    int FailWrite;
  } cases[] = {
      {"no folder named", "", 0},
      {"a file where the folder should be", "/state/file", 0},
      {"its first line", kHistory, 1},
      {"the line where the merge ended", kHistory, 2},
      {"the line saying the set is deleted", kHistory, 3},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    set.PutInto(fs, kPaths);
    fs.Put("/state/file", Bytes{1});
    int writes = 0;
    fs.Hook = [&](const MemoryFileSystem::TCall& call) -> int64_t {
      if (c.FailWrite == 0 || call.Path.compare(0, 6, "/state") != 0) return -1;
      if (call.Op == MemoryFileSystem::TOp::Write) ++writes;
      if (writes >= c.FailWrite && (call.Op == MemoryFileSystem::TOp::Write ||
                                    call.Op == MemoryFileSystem::TOp::Flush))
        throw EWriteError(ErrorDetail(call.Path, TFileFault::DiskFull));
      return -1;
    };
    const std::unique_ptr<Updater> u = RunTool(fs, c.Folder);
    fs.Hook = nullptr;
    EXPECT_TRUE(u->HistoryProblem()) << c.Name;
    EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set}))) << c.Name;
    EXPECT_FALSE(fs.Has(kPaths.Ainfo)) << c.Name;
    // Another set merges next without a word of the history's.
    PlaceSet(fs, other);
    const std::unique_ptr<Updater> next = RunTool(fs);
    EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set, &other})))
        << c.Name;
  }
}

}  // namespace
