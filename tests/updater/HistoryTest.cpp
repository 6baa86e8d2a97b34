// The merge history in use: where each line goes in a run, undo, what the
// start of a merge refuses, and a history that cannot be kept. Each result
// is held to the plain reference pass over the same sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "tests/support/GeneratedSet.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"
#include "updater/history/ClientFingerprint.h"
#include "updater/history/ContentHash.h"
#include "updater/history/HistoryJournal.h"
#include "updater/history/MergeHistory.h"
#include "updater/messages/Explain.h"
#include "updater/text/Times.h"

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
    fs.Put(kPaths.Update[k], s.Of({TSide::Update, k}));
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
  fs.Clock = 1700000000;  // the times the lines give: the seam's clock
  RunTool(fs);
  const std::vector<std::string>& log = fs.Log;
  const std::string h = HistoryPath(fs);
  const std::vector<size_t> writes = All(log, "write " + h),
                            flushes = All(log, "flush " + h);
  ASSERT_EQ(writes.size(), 3u);
  ASSERT_EQ(flushes.size(), 3u);
  size_t firstArchiveWrite = log.size();
  for (const std::string* a :
       {&kPaths.Client[TArchive::Animeinfo], &kPaths.Client[TArchive::Anime],
        &kPaths.Client[TArchive::Graphicinfo],
        &kPaths.Client[TArchive::Graphic]})
    firstArchiveWrite = std::min(firstArchiveWrite, First(log, "write " + *a));
  // Where the archives began: on the device before the first byte goes.
  EXPECT_LT(writes[0], flushes[0]);
  EXPECT_LT(flushes[0], firstArchiveWrite);
  // Where they ended: once the animation index is on the device, before
  // the update set is deleted.
  EXPECT_GT(writes[1],
            Last(log, "flush " + kPaths.Client[TArchive::Animeinfo]));
  EXPECT_LT(flushes[1], First(log, "delete " + kPaths.UpdateIndex()));
  // The deletion, after it.
  EXPECT_GT(writes[2], Last(log, "delete " + kPaths.Update[TArchive::Graphic]));

  const MergeHistory history = HistoryIn(fs);
  ASSERT_EQ(history.Merges().size(), 1u);
  const MergeRecord& m = history.Merges()[0];
  EXPECT_TRUE(m.Set == IdentityOf(set));
  EXPECT_TRUE(m.Start == ClientSizesOf(set));
  EXPECT_TRUE(m.End == ClientSizesOf(Files(fs)));
  EXPECT_TRUE(m.Completed && m.Deleted && !m.Undone);
  EXPECT_EQ(m.Time, 1700000000);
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

  UndoReport r = HistoryJournal(fs).UndoLast(kHistory, kPaths);
  EXPECT_FALSE(r.FinishedCutUndo);
  EXPECT_TRUE(r.Set == IdentityOf(second));
  EXPECT_TRUE(r.To == ClientSizesOf(afterOne));
  EXPECT_FALSE(r.HistoryProblem);
  EXPECT_TRUE(SameClient(Files(fs), afterOne));
  r = HistoryJournal(fs).UndoLast(kHistory, kPaths);
  EXPECT_TRUE(r.Set == IdentityOf(first));
  EXPECT_TRUE(SameClient(Files(fs), original));

  const Bytes history = fs.Get(HistoryPath(fs));
  try {
    HistoryJournal(fs).UndoLast(kHistory, kPaths);
    ADD_FAILURE() << "undid a third merge of two";
  } catch (const EUpdateError& e) {
    EXPECT_EQ(e.Id, TMsg::NothingToUndo);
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
      {"a byte appended to the graphic data", &kPaths.Client[TArchive::Graphic],
       1},
      {"a record appended to the animation index",
       &kPaths.Client[TArchive::Animeinfo], 12},
      {"the graphic index cut by a record",
       &kPaths.Client[TArchive::Graphicinfo], -40},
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
      HistoryJournal(fs).UndoLast(kHistory, kPaths);
      ADD_FAILURE() << c.Name << ": undone";
    } catch (const EUpdateError& e) {
      EXPECT_EQ(e.Id, TMsg::UndoMovedOn) << c.Name;
      EXPECT_EQ(e.Values.at(1).Text(), *c.Archive) << c.Name;
    }
    EXPECT_TRUE(SameClient(Files(fs), before)) << c.Name;
    EXPECT_EQ(fs.Get(HistoryPath(fs)), history) << c.Name;
  }
}

// A pass that was cut short: its line begun (with the client it began on),
// the archives grown by what the cut left (here: the first bytes of a
// merge of the set, or other bytes).
struct CutPassCase {
  const char* Name;
  bool OtherSet;  // the cut pass was of another update set
  // The archives as the cut left them, from the original client and the
  // client one clean merge makes.
  FileSet (*Left)(const FileSet& original, const FileSet& merged);
  TMsg Refused;  // Text: not refused
  // Not refused: what the next run finds of the pass (cut off, or nothing
  // left of it: the archives were put back to before it).
  RecoveryNote::TKind Note = RecoveryNote::TKind::CutBack;
  bool OtherClient = false;  // an archive replaced by another file since
  // The system has not started again since the pass began: every write it
  // made is as it made it (else a power cut may have garbled some).
  bool NoRestart = false;
};

Bytes Prefix(const Bytes& b, size_t n) {
  return Bytes(b.begin(), b.begin() + n);
}

const CutPassCase kCutPasses[] = {
    {"nothing written", false,
     [](const FileSet& o, const FileSet&) { return o; }, TMsg::Text},
    {"graphic bytes and records written", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       s.Graphicinfo = Prefix(m.Graphicinfo, o.Graphicinfo.size() + 100);
       return s;
     },
     TMsg::Text},
    {"all but the last flush, the index garbled", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = m;
       for (size_t k = o.Animeinfo.size(); k < s.Animeinfo.size(); ++k)
         s.Animeinfo[k] = uint8_t(k * 77);
       return s;
     },
     TMsg::Text},
    // A torn graphic index whose unflushed tail reads as zeros: its last
    // whole record is damaged, but it is the pass's own.
    {"a torn, zeroed graphic index", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       s.Graphicinfo = o.Graphicinfo;
       s.Graphicinfo.resize(o.Graphicinfo.size() + 40 * 3 + 17);
       return s;
     },
     TMsg::Text},
    {"more than the set adds", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       s.Graphic.push_back(0);
       return s;
     },
     TMsg::CutMergeForeign},
    {"less than the client held, and grown", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       s.Animeinfo.pop_back();
       return s;
     },
     TMsg::CutMergeShrunk},
    // None of the pass's bytes can be there: put back to before it.
    {"put back to before the pass", false,
     [](const FileSet& o, const FileSet&) {
       FileSet s = o;
       s.Graphic.resize(s.Graphic.size() / 2);
       s.Anime.resize(s.Anime.size() / 2);
       return s;
     },
     TMsg::Text, RecoveryNote::TKind::Settled},
    {"another client in its place", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       return s;
     },
     TMsg::CutMergeOtherClient, RecoveryNote::TKind::CutBack, true},
    {"another set's pass, its animations written", true,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = m;
       s.Animeinfo = Prefix(m.Animeinfo, o.Animeinfo.size() + 12);
       return s;
     },
     TMsg::CutMergeOtherSet},
    // What another set wrote cannot be told from another program's bytes.
    {"another set's pass, no animation written", true,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = m;
       s.Animeinfo = Prefix(m.Animeinfo, o.Animeinfo.size() + 11);
       return s;
     },
     TMsg::CutMergeOtherSet},
    // Without a restart, bytes past the start are the pass's only where
    // they are what it writes there.
    {"its own bytes, no restart", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       s.Graphicinfo = Prefix(m.Graphicinfo, o.Graphicinfo.size() + 100);
       return s;
     },
     TMsg::Text, RecoveryNote::TKind::CutBack, false, true},
    {"another program's bytes after its own, no restart", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = o;
       s.Graphic = m.Graphic;
       s.Graphicinfo = Prefix(m.Graphicinfo, o.Graphicinfo.size() + 80);
       s.Graphicinfo.insert(s.Graphicinfo.end(), 40, 0x5A);
       return s;
     },
     TMsg::CutMergeForeign, RecoveryNote::TKind::CutBack, false, true},
    {"the index not its own, no restart", false,
     [](const FileSet& o, const FileSet& m) {
       FileSet s = m;
       for (size_t k = o.Animeinfo.size(); k < s.Animeinfo.size(); ++k)
         s.Animeinfo[k] = uint8_t(k * 77);
       return s;
     },
     TMsg::CutMergeForeign, RecoveryNote::TKind::CutBack, false, true},
    // Cut after its last byte, before its end was recorded: it stands.
    {"the whole pass, another program's bytes after it, no restart", false,
     [](const FileSet&, const FileSet& m) {
       FileSet s = m;
       s.Graphic.insert(s.Graphic.end(), 300, 0x5A);
       return s;
     },
     TMsg::Text, RecoveryNote::TKind::EndRecorded, false, true},
    {"another set's pass that wrote nothing", true,
     [](const FileSet& o, const FileSet&) { return o; }, TMsg::Text},
};

void PrintTo(const CutPassCase& c, std::ostream* os) { *os << c.Name; }

class CutPass : public testing::TestWithParam<CutPassCase> {};

// The fingerprint a pass records of the client it begins on.
uint64_t FingerprintOf(const FileSet& client) {
  MemoryFileSystem fs;
  client.PutInto(fs, kPaths);
  const OpenArchives open = OpenClientArchives(fs, kPaths, fmOpenRead);
  uint64_t fingerprint = 0;
  EXPECT_TRUE(ClientFingerprint(fs.FolderIdentity(kPaths.Root), open.Files,
                                ClientSizesOf(client), &fingerprint));
  return fingerprint;
}

// What the pass provably left is cut off (all the set could have appended
// while its set is there; else what nothing the game reaches points at),
// on the client it began on, and the merge ends as one clean merge; beyond
// that the merge is refused, nothing at all changes, and the refusal says
// what to do.
TEST_P(CutPass, IsCutBackWhereProvablyItsOwnAndRefusedElse) {
  const CutPassCase& c = GetParam();
  const FileSet set = Generated(1);
  FileSet left = c.Left(set, ReferenceClient(set, {&set}));
  left.Ainfo = set.Ainfo, left.A = set.A, left.Ginfo = set.Ginfo,
  left.G = set.G;
  MemoryFileSystem fs;
  left.PutInto(fs, kPaths);

  if (c.OtherClient)
    fs.Identities[kPaths.Client[TArchive::Graphic]] = "another file";
  SetIdentity begun = IdentityOf(set);
  if (c.OtherSet) begun.IndexHash ^= 1;
  HistoryEvent start = MergeBegun(begun, ClientSizesOf(set));
  start.HasClient = true;
  start.Client = FingerprintOf(set);
  // The system's run the pass began in: this one, or unknown (as after a
  // restart, the barriers alone decide).
  start.HasBoot = c.NoRestart;
  start.Boot = BootHash(fs.Boot);
  PutHistory(fs, kHistory, kPaths.Root, {start});
  const Bytes history = fs.Get(HistoryPath(fs));

  Updater updater(fs);
  updater.HistoryFolder = kHistory;
  ASSERT_TRUE(updater.Open());
  if (c.Refused != TMsg::Text) {
    try {
      updater.Merge(nullptr);
      ADD_FAILURE() << "merged";
    } catch (const EUpdateError& e) {
      EXPECT_EQ(e.Id, c.Refused);
      EXPECT_EQ(e.Values.at(0).Number(),
                1700000000);  // 2023-11-14 22:13:20 UTC
      EXPECT_EQ(e.Values.at(5).Text(), HistoryPath(fs));
      // The window's text: when, in the user's time, and the way out.
      EXPECT_NE(WindowText(e).find(ReadableLocalChinese(kSomeTime)),
                std::string::npos)
          << WindowText(e);
      EXPECT_NE(WindowText(e).find("graphic-updater --forget"),
                std::string::npos)
          << WindowText(e);
      EXPECT_EQ(WindowText(e).find("字节"), std::string::npos) << WindowText(e);
    }
    const FileSet now = Files(fs);
    EXPECT_TRUE(SameClient(now, left));
    EXPECT_EQ(now.Ainfo, set.Ainfo);
    EXPECT_EQ(fs.Get(HistoryPath(fs)), history);
    return;
  }
  // One clean merge onto the client the pass began on; where the client
  // was put back to before it, onto that client; where the whole pass
  // stands, nothing more.
  const bool settles = c.Note == RecoveryNote::TKind::Settled;
  const bool stands = c.Note == RecoveryNote::TKind::EndRecorded;
  const FileSet once =
      stands ? left : ReferenceClient(settles ? left : set, {&set});
  updater.Merge(nullptr);
  updater.Finish();
  EXPECT_TRUE(SameClient(Files(fs), once));
  EXPECT_FALSE(fs.Has(kPaths.UpdateIndex()));
  ASSERT_EQ(updater.Recovered().size(), 1u);
  const RecoveryNote& n = updater.Recovered()[0];
  EXPECT_EQ(n.Kind, c.Note);
  EXPECT_TRUE(n.From == ClientSizesOf(left));
  // A pass that stands is noted with where it ended.
  EXPECT_TRUE(n.To == ClientSizesOf(stands    ? ReferenceClient(set, {&set})
                                    : settles ? left
                                              : set));
  if (stands) {
    // Recorded as a merge that ended and whose set is deleted: the run
    // after it merges a set placed again, and --undo finds it.
    const MergeHistory h = HistoryIn(fs);
    EXPECT_EQ(h.Pending(), MergeHistory::TPending::None);
    ASSERT_NE(h.LastMerge(), nullptr);
    EXPECT_TRUE(h.LastMerge()->End ==
                ClientSizesOf(ReferenceClient(set, {&set})));
  }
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
    EXPECT_FALSE(fs.Has(kPaths.UpdateIndex())) << c.Name;
    // Another set merges next without a word of the history's.
    PlaceSet(fs, other);
    const std::unique_ptr<Updater> next = RunTool(fs);
    EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set, &other})))
        << c.Name;
  }
}

// A pass cut short as a kill leaves it: its start line recorded by a real
// run (with the client it began on), the graphic data appended whole and
// part of the graphic index, nothing of the animations. The update set
// stays in place.
void CutPassOf(MemoryFileSystem& fs, const FileSet& set,
               const UpdatePaths& p = kPaths,
               const std::string& history = kHistory) {
  MemoryFileSystem done = fs;
  Updater u(done, p.Root);
  u.HistoryFolder = history;
  ASSERT_TRUE(u.Open());
  u.Merge(nullptr);
  const HistoryFile file(fs, history, p.Root);
  // The history as far as the start line.
  const Bytes& all = done.Get(file.Path());
  const std::string text(all.begin(), all.end());
  const size_t merged = text.find(" merged ");
  const size_t cut = text.rfind('\n', merged) + 1;
  fs.Folders.insert(history);
  fs.Put(file.Path(), Bytes(all.begin(), all.begin() + cut));
  fs.Put(p.Client[TArchive::Graphic], done.Get(p.Client[TArchive::Graphic]));
  Bytes& gi = fs.Get(p.Client[TArchive::Graphicinfo]);
  gi.insert(gi.end(),
            done.Get(p.Client[TArchive::Graphicinfo]).begin() + gi.size(),
            done.Get(p.Client[TArchive::Graphicinfo]).begin() + gi.size() + 80);
  ASSERT_EQ(MergeHistory::Parse(std::string(all.begin(), all.begin() + cut))
                .Pending(),
            MergeHistory::TPending::CutMerge);
  (void)set;
}

// The histories are kept where the file-system seam names the user's
// state folder, as they are read there.
TEST(HistoryKeeping, InTheStateFolderTheSeamNames) {
  struct : MemoryFileSystem {
    std::string StateFolder() override { return kHistory; }
  } fs;
  const FileSet set = Generated(1);
  set.PutInto(fs, kPaths);
  Updater u(fs);
  EXPECT_EQ(u.HistoryFolder, kHistory);
  ASSERT_TRUE(u.Open());
  u.Merge(nullptr);
  u.Finish();
  EXPECT_EQ(HistoryIn(fs).Merges().size(), 1u);
}

// The folder is reached by another name (or renamed, or moved): its
// identity finds the history, and the cut pass is cut off once.
TEST(HistoryKeeping, OneHistoryPerFolderWhateverNameReachesIt) {
  const FileSet set = Generated(1);
  const UpdatePaths before("game"), after("renamed");
  MemoryFileSystem fs;
  set.PutInto(fs, before);
  fs.Identities["game"] = fs.Identities["renamed"] = "the client folder";
  CutPassOf(fs, set, before);
  // The folder renamed: its files move with it, each the same file.
  for (ArchiveFile f : kArchiveFiles) {
    fs.Identities[after.Of(f)] = fs.IdentityOf(before.Of(f));
    fs.Put(after.Of(f), fs.Get(before.Of(f)));
    fs.Files.erase(before.Of(f));
  }
  Updater u(fs, after.Root);
  u.HistoryFolder = kHistory;
  ASSERT_TRUE(u.Open());
  u.Merge(nullptr);
  u.Finish();
  ASSERT_EQ(u.Recovered().size(), 1u);
  EXPECT_EQ(u.Recovered()[0].Kind, RecoveryNote::TKind::CutBack);
  EXPECT_TRUE(SameClient(Snapshot(fs, after), ReferenceClient(set, {&set})));
  fs.Folders.insert("game");  // another folder there now
  fs.Identities["game"] = "another folder";
  EXPECT_NE(HistoryFile(fs, kHistory, "game").Path(),
            HistoryFile(fs, kHistory, "renamed").Path());
}

// A history that an earlier version named from the folder's path is taken
// over: its cut pass is recovered, and the file renamed.
TEST(HistoryKeeping, AnEarlierVersionsFileIsTakenOver) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  CutPassOf(fs, set);
  const std::string now = HistoryPath(fs);
  const std::string earlier = std::string(kHistory) + kPathDelimiter +
                              HistoryFileName(".", kPathDelimiter == '\\');
  fs.RenameFile(now, earlier);
  RunTool(fs);
  EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set})));
  EXPECT_FALSE(fs.Has(earlier));
  EXPECT_EQ(HistoryIn(fs).Merges().size(), 2u);
}

// A history that says a pass was cut short but cannot be written: the
// merge refuses, naming the file, and changes nothing (merging without it
// would leave the cut pass's bytes, or merge a set twice). Once it can be
// written, the next run ends as one merge.
TEST(HistoryKeeping, OneThatCannotBeWrittenStopsTheMergeOfACutPass) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  CutPassOf(fs, set);
  const FileSet cut = Files(fs);
  fs.MakeReadOnly(HistoryPath(fs));
  {
    Updater u(fs);
    u.HistoryFolder = kHistory;
    ASSERT_TRUE(u.Open());
    try {
      u.Merge(nullptr);
      ADD_FAILURE() << "merged";
    } catch (const EUpdateError& e) {
      EXPECT_EQ(e.Id, TMsg::HistoryUnwritable);
      EXPECT_EQ(e.Values.at(0).Text(), HistoryPath(fs));
      EXPECT_TRUE(e.Cause());
    }
  }
  EXPECT_TRUE(SameClient(Files(fs), cut));
  EXPECT_TRUE(SameUpdateSet(Files(fs), set));
  fs.ReadOnly.clear();
  RunTool(fs);
  EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set})));
}

// A history that is there but cannot be read, or that another run holds
// while the merge starts: never passed over. Refused, naming the file and
// changing nothing (a merge past an unread cut pass merges a set twice; a
// merge while a reader holds the history could not record its start), or,
// once the reader lets go within the wait, merged and recorded. Then, the
// way out taken, the next run ends as one merge.
TEST(HistoryKeeping, OneThatCannotBeReadOrStaysHeldIsNeverPassedOver) {
  using Op = MemoryFileSystem::TOp;
  const FileSet set = Generated(1);
  const FileSet once = ReferenceClient(set, {&set});
  const struct Case {
    const char* Name;
    bool Cut;  // a pass cut short recorded
    // Makes the history unreadable (or held) and returns the way out.
    std::function<std::function<void()>(MemoryFileSystem&, const std::string&)>
        Block;
    TMsg Refusal;  // Text: no refusal, the merge waits
  } cases[] = {
      {"no permission to read it", true,
       [](MemoryFileSystem& fs, const std::string& h) {
         fs.Hook = [h](const MemoryFileSystem::TCall& c) -> int64_t {
           if (c.Op == Op::Open && c.Path == h)
             throw EFOpenError(h, TFileFault::AccessDenied);
           return -1;
         };
         return std::function<void()>([&fs] { fs.Hook = nullptr; });
       },
       TMsg::HistoryUnreadable},
      {"a read error", true,
       [](MemoryFileSystem& fs, const std::string& h) {
         fs.Hook = [h](const MemoryFileSystem::TCall& c) -> int64_t {
           if (c.Op == Op::Read && c.Path == h) throw EReadError();
           return -1;
         };
         return std::function<void()>([&fs] { fs.Hook = nullptr; });
       },
       TMsg::HistoryUnreadable},
      {"a folder in its place", true,
       [](MemoryFileSystem& fs, const std::string& h) {
         const Bytes history = fs.Get(h);
         fs.Files.erase(h);
         fs.Folders.insert(h);
         return std::function<void()>([&fs, h, history] {
           fs.Folders.erase(h);
           fs.Put(h, history);
         });
       },
       TMsg::HistoryUnreadable},
      {"held by a reader throughout, after a cut", true,
       [](MemoryFileSystem& fs, const std::string& h) {
         fs.SharedReaders[h] = 1;
         return std::function<void()>([&fs] { fs.SharedReaders.clear(); });
       },
       TMsg::HistoryHeld},
      {"held by a reader throughout, nothing cut", false,
       [](MemoryFileSystem& fs, const std::string& h) {
         fs.SharedReaders[h] = 1;
         return std::function<void()>([&fs] { fs.SharedReaders.clear(); });
       },
       TMsg::HistoryHeld},
      {"held by a reader that lets go while the merge waits", true,
       [](MemoryFileSystem& fs, const std::string& h) {
         fs.SharedReaders[h] = 1;
         fs.OnPause = [&fs] {
           if (fs.PausedMs >= 1000) fs.SharedReaders.clear();
         };
         return std::function<void()>([] {});
       },
       TMsg::Text},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    set.PutInto(fs, kPaths);
    if (c.Cut) {
      CutPassOf(fs, set);
    } else {
      // A history of an earlier merge, and the same set placed again.
      RunTool(fs);
      PlaceSet(fs, set);
    }
    const std::string h = HistoryPath(fs);
    const Bytes history = fs.Get(h);
    const FileSet before = Files(fs);
    const std::function<void()> wayOut = c.Block(fs, h);
    std::string waitedFor;
    {
      Updater u(fs);
      u.HistoryFolder = kHistory;
      u.OnHistoryWait = [&](const std::string& path) { waitedFor = path; };
      try {
        ASSERT_TRUE(u.Open());
        EXPECT_EQ(c.Refusal, TMsg::Text) << c.Name << ": opened";
        u.Merge(nullptr);
        u.Finish();
      } catch (const EUpdateError& e) {
        EXPECT_EQ(e.Id, c.Refusal) << c.Name;
        EXPECT_EQ(e.Values.at(0).Text(), h) << c.Name;
        EXPECT_TRUE(e.Cause()) << c.Name;
        EXPECT_FALSE(u.HistoryProblem()) << c.Name;  // the refusal says it
        EXPECT_EQ(u.State(), Updater::TState::OpenFailed) << c.Name;
      }
    }
    const bool held = !fs.SharedReaders.empty() || fs.PausedMs > 0;
    EXPECT_EQ(waitedFor, held ? h : "") << c.Name;
    // A bounded wait: a few seconds.
    EXPECT_LE(fs.PausedMs, 20000) << c.Name;
    if (c.Refusal == TMsg::Text) {
      EXPECT_GT(fs.PausedMs, 0) << c.Name;
      EXPECT_TRUE(SameClient(Files(fs), once)) << c.Name;
      EXPECT_TRUE(HistoryIn(fs).LastMerge()->Completed) << c.Name;
      continue;
    }
    wayOut();
    fs.OnPause = nullptr;
    EXPECT_TRUE(SameClient(Files(fs), before)) << c.Name;
    EXPECT_TRUE(SameUpdateSet(Files(fs), set)) << c.Name;
    EXPECT_EQ(fs.Get(h), history) << c.Name;
    RunTool(fs);
    EXPECT_TRUE(SameClient(Files(fs),
                           c.Cut ? once : ReferenceClient(set, {&set, &set})))
        << c.Name;
  }
}

// Only where no history can be kept does the merge go on without one: a
// history folder that cannot be created (here the history has never been)
// is no refusal, nor is a file in the place of the folder (the case above
// that refuses is a folder in the place of the file).
TEST(HistoryKeeping, OneThatCannotBeCreatedLetsTheMergeGoOn) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  fs.Hook = [](const MemoryFileSystem::TCall& c) -> int64_t {
    if (c.Op == MemoryFileSystem::TOp::MakeFolder)
      throw EWriteError(ErrorDetail(c.Path, TFileFault::AccessDenied));
    return -1;
  };
  const std::unique_ptr<Updater> u = RunTool(fs);
  EXPECT_TRUE(u->HistoryProblem());
  EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set})));
}

// What a merge finishes first is noted before it goes on; a note that
// cannot be written (the history's disk full) stops the merge there, with
// the history still telling where to go on, so that a later merge, of
// this set or another, finds the archives as the history says and is not
// refused.
TEST(HistoryKeeping, ANoteOfARecoveryThatCannotBeWrittenStopsTheMerge) {
  const FileSet set = Generated(1), other = Generated(2);
  const struct {
    const char* Name;
    void (*Leave)(MemoryFileSystem& fs, const FileSet& set);
  } cases[] = {
      {"a pass cut short",
       [](MemoryFileSystem& fs, const FileSet& s) { CutPassOf(fs, s); }},
      {"an undo cut short",
       [](MemoryFileSystem& fs, const FileSet& s) {
         RunTool(fs);
         std::atomic<bool> stop{false};
         fs.Hook = [&](const MemoryFileSystem::TCall& c) -> int64_t {
           if (c.Op == MemoryFileSystem::TOp::Truncate) stop = true;
           return -1;
         };
         EXPECT_THROW(HistoryJournal(fs).UndoLast(kHistory, kPaths, &stop),
                      EUndoInterrupted);
         fs.Hook = nullptr;
         PlaceSet(fs, s);
       }},
  };
  for (const auto& c : cases) {
    for (const FileSet* next : {&set, &other}) {
      MemoryFileSystem fs;
      set.PutInto(fs, kPaths);
      c.Leave(fs, set);
      const std::string h = HistoryPath(fs);
      const Bytes history = fs.Get(h);
      fs.Hook = [h](const MemoryFileSystem::TCall& call) -> int64_t {
        if (call.Op == MemoryFileSystem::TOp::Write && call.Path == h)
          throw EWriteError(ErrorDetail(h, TFileFault::DiskFull));
        return -1;
      };
      {
        Updater u(fs);
        u.HistoryFolder = kHistory;
        ASSERT_TRUE(u.Open());
        try {
          u.Merge(nullptr);
          ADD_FAILURE() << c.Name << ": merged";
        } catch (const EUpdateError& e) {
          EXPECT_EQ(e.Id, TMsg::HistoryNoteUnwritable) << c.Name;
          EXPECT_EQ(e.Values.at(0).Text(), h) << c.Name;
          EXPECT_TRUE(e.Cause()) << c.Name;
        }
      }
      fs.Hook = nullptr;
      // Finished, and nothing merged: the client as before the pass or
      // the undone merge; the history as it was, no torn note in it.
      EXPECT_TRUE(SameClient(Files(fs), set)) << c.Name;
      EXPECT_TRUE(SameUpdateSet(Files(fs), set)) << c.Name;
      EXPECT_EQ(fs.Get(h), history) << c.Name;
      PlaceSet(fs, *next);
      RunTool(fs);
      EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {next})))
          << c.Name;
    }
  }
}

// A merge on disk whose set was not deleted, with a history that cannot be
// written: the set is still deleted and nothing merged again.
TEST(HistoryKeeping, OneThatCannotBeWrittenStillKnowsAMergeOnDisk) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  fs.Undeletable.insert(
      kPaths.UpdateIndex());  // so the deletion is not recorded
  RunTool(fs);
  fs.Undeletable.clear();
  const FileSet once = ReferenceClient(set, {&set});
  ASSERT_TRUE(SameClient(Files(fs), once));
  ASSERT_EQ(HistoryIn(fs).Pending(), MergeHistory::TPending::NotDeleted);
  PlaceSet(fs, set);
  fs.MakeReadOnly(HistoryPath(fs));
  const std::unique_ptr<Updater> u = RunTool(fs);
  EXPECT_TRUE(u->MergedBefore());
  EXPECT_TRUE(u->HistoryProblem());
  EXPECT_TRUE(SameClient(Files(fs), once));
  EXPECT_FALSE(fs.Has(kPaths.UpdateIndex()));
}

// A history of any size is read (earlier, one past 64 MiB was refused,
// and the cut pass it records passed over).
TEST(HistoryKeeping, OneOfAnySizeIsRead) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  CutPassOf(fs, set);
  Bytes& h = fs.Get(HistoryPath(fs));
  Bytes junk(size_t(70) << 20, 'x');
  for (size_t at = 1 << 20; at < junk.size(); at += 1 << 20) junk[at] = '\n';
  junk.back() = '\n';
  h.insert(h.begin(), junk.begin(), junk.end());
  const std::unique_ptr<Updater> u = RunTool(fs);
  EXPECT_FALSE(u->HistoryProblem());
  ASSERT_EQ(u->Recovered().size(), 1u);
  EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set})));
}

// The history's last line without its newline (a cut just before it)
// counts; the next line goes on a line of its own.
TEST(HistoryKeeping, TheLastLineCountsWithoutItsNewline) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  CutPassOf(fs, set);
  fs.Get(HistoryPath(fs)).pop_back();
  const std::unique_ptr<Updater> u = RunTool(fs);
  ASSERT_EQ(u->Recovered().size(), 1u);
  EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(set, {&set})));
  const MergeHistory h = HistoryIn(fs);
  ASSERT_EQ(h.Merges().size(), 2u);
  EXPECT_TRUE(h.Merges()[0].CutShort);
  EXPECT_TRUE(h.Merges()[1].Completed && h.Merges()[1].Deleted);
}

// "deleted" goes into the history only once the update index is gone and
// the folder's entries are on the device; an index that cannot be deleted
// leaves the merge waiting for its deletion, never for a second merge.
TEST(HistoryKeeping, TheDeletionIsRecordedOnceDurable) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  fs.LogCalls = true;
  RunTool(fs);
  const std::string h = HistoryPath(fs);
  EXPECT_LT(Last(fs.Log, "delete " + kPaths.Update[TArchive::Graphic]),
            First(fs.Log, "flushfolder ."));
  EXPECT_LT(First(fs.Log, "flushfolder ."), Last(fs.Log, "write " + h));

  // A removal said done, the index still there once let go: not recorded,
  // and named.
  MemoryFileSystem kept;
  set.PutInto(kept, kPaths);
  kept.KeptOnRemoval.insert(kPaths.UpdateIndex());
  const std::unique_ptr<Updater> k = RunTool(kept);
  EXPECT_TRUE(kept.Has(kPaths.UpdateIndex()));
  ASSERT_EQ(k->UndeletedFiles().size(), 1u);
  EXPECT_EQ(k->UndeletedFiles()[0].Path, kPaths.UpdateIndex());
  EXPECT_EQ(HistoryIn(kept).Pending(), MergeHistory::TPending::NotDeleted);

  // The folder's entries not surely on the device: the deletion is not
  // recorded (a power cut could bring the set back).
  MemoryFileSystem unflushed;
  set.PutInto(unflushed, kPaths);
  unflushed.UnflushableFolders.insert(".");
  RunTool(unflushed);
  EXPECT_FALSE(unflushed.Has(kPaths.UpdateIndex()));
  EXPECT_EQ(HistoryIn(unflushed).Pending(), MergeHistory::TPending::NotDeleted);

  // An update index that cannot be deleted: the rest is deleted, the merge
  // waits for the index's deletion, and the next run deletes it and
  // appends nothing.
  MemoryFileSystem stuck;
  set.PutInto(stuck, kPaths);
  stuck.Undeletable.insert(kPaths.UpdateIndex());
  const std::unique_ptr<Updater> u = RunTool(stuck);
  ASSERT_EQ(u->UndeletedFiles().size(), 1u);
  EXPECT_EQ(u->UndeletedFiles()[0].Path, kPaths.UpdateIndex());
  EXPECT_EQ(HistoryIn(stuck).Pending(), MergeHistory::TPending::NotDeleted);
  stuck.Undeletable.clear();
  Updater next(stuck);
  next.HistoryFolder = kHistory;
  EXPECT_FALSE(next.Open());
  EXPECT_EQ(next.Leftovers().Deleted,
            std::vector<std::string>{kPaths.UpdateIndex()});
  EXPECT_TRUE(SameClient(Files(stuck), ReferenceClient(set, {&set})));
  EXPECT_FALSE(stuck.Has(kPaths.UpdateIndex()));
  EXPECT_EQ(HistoryIn(stuck).Pending(), MergeHistory::TPending::None);
}

// The history as earlier versions wrote it: merge lines without the set's
// content sums, or with them (XXH64) on the start line rather than the end
// line, where this version puts its XXH3 sums.
enum class TWritten { Now, WithoutSums, SumsAtStart };
void AsWritten(MemoryFileSystem& fs, const FileSet& set, TWritten written) {
  if (written == TWritten::Now) return;
  Bytes& file = fs.Get(HistoryPath(fs));
  const std::string text(file.begin(), file.end());
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    HistoryEvent e;
    EXPECT_TRUE(ParseHistoryLine(text.data() + at, end - at, &e));
    e.Set.HasContent = false;
    if (written == TWritten::SumsAtStart &&
        e.Kind == HistoryEvent::TKind::Merge) {
      e.Set.HasContent = true;
      e.Set.Sum = TSum::Xxh64;
      for (TArchive k : kArchives) {
        const Bytes& bytes = set.Of({TSide::Update, k});
        ContentHash sum(TSum::Xxh64);
        sum.Add(bytes.data(), bytes.size());
        e.Set.Content[k] = sum.Value();
      }
    }
    AppendHistoryLine(e, out);
    at = end + 1;
  }
  file.assign(out.begin(), out.end());
}

// A run cut short between the deletions leaves the rest of the set: the
// next run, finding no update index, deletes what its content proves that
// set's (on archives where its merge left them) and nothing else, which it
// names; a check deletes and records nothing, and says what a merge would
// delete.
TEST(HistoryKeeping, TheRestOfADeletionCutShortIsDeleted) {
  const FileSet set = Generated(1);
  const struct {
    const char* Name;
    bool DeletedLine;  // the history recorded the deletion
    bool Changed;      // a leftover's size changed since
    bool OtherBytes;   // a leftover's bytes changed since, not its size
    bool Appended;     // the archives moved on since
    TWritten Written;  // the history as which version wrote it
    bool Check;        // the run a check
    bool Deletes;
  } cases[] = {
      {"before the history's line", false, false, false, false, TWritten::Now,
       false, true},
      {"after it (the removals lost)", true, false, false, false, TWritten::Now,
       false, true},
      {"another file by that name", false, true, false, false, TWritten::Now,
       false, false},
      {"another file of the same size", false, false, true, false,
       TWritten::Now, false, false},
      {"the same size after the line", true, false, true, false, TWritten::Now,
       false, false},
      {"archives moved on", false, false, false, true, TWritten::Now, false,
       false},
      {"a history without content hashes", false, false, false, false,
       TWritten::WithoutSums, false, false},
      {"a check", false, false, false, false, TWritten::Now, true, false},
      {"an earlier version's sums, on the start line", false, false, false,
       false, TWritten::SumsAtStart, false, true},
      {"so, another file of the same size", false, false, true, false,
       TWritten::SumsAtStart, false, false},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    set.PutInto(fs, kPaths);
    if (!c.DeletedLine) fs.Undeletable.insert(kPaths.Update[TArchive::Anime]);
    RunTool(fs);
    fs.Undeletable.clear();
    for (TArchive k :
         {TArchive::Anime, TArchive::Graphicinfo, TArchive::Graphic})
      fs.Put(kPaths.Update[k], set.Of({TSide::Update, k}));
    if (c.Changed) fs.Get(kPaths.Update[TArchive::Graphic]).push_back(1);
    if (c.OtherBytes) fs.Get(kPaths.Update[TArchive::Graphic]).back() ^= 1;
    if (c.Appended) fs.Get(kPaths.Client[TArchive::Graphic]).push_back(1);
    AsWritten(fs, set, c.Written);
    const Bytes history = fs.Get(HistoryPath(fs));
    Updater u(fs);
    u.HistoryFolder = kHistory;
    EXPECT_FALSE(
        u.Open(c.Check ? Updater::TAccess::CheckOnly : Updater::TAccess::Merge))
        << c.Name;
    for (TArchive k :
         {TArchive::Anime, TArchive::Graphicinfo, TArchive::Graphic})
      EXPECT_EQ(fs.Has(kPaths.Update[k]), !c.Deletes) << c.Name;
    const LeftoverDeletion& left = u.Leftovers();
    const std::vector<std::string> rest{kPaths.Update[TArchive::Anime],
                                        kPaths.Update[TArchive::Graphicinfo],
                                        kPaths.Update[TArchive::Graphic]};
    EXPECT_EQ(left.Deleted.size(), c.Deletes || c.Check ? 3u : 0u) << c.Name;
    EXPECT_EQ(left.Kept,
              c.Deletes || c.Check ? std::vector<std::string>{} : rest)
        << c.Name;
    if (c.Deletes) {
      EXPECT_EQ(HistoryIn(fs).Pending(), MergeHistory::TPending::None)
          << c.Name;
      EXPECT_TRUE(HistoryIn(fs).Merges().back().Deleted) << c.Name;
    } else {
      EXPECT_EQ(fs.Get(HistoryPath(fs)), history) << c.Name;
    }
  }
}

// A refusal's way out: --forget settles the cut pass, touching no archive,
// and the next merge goes on from the archives as they are.
TEST(HistoryKeeping, AGivenUpPassLetsTheNextMergeGoOn) {
  const FileSet set = Generated(1), other = Generated(2);
  MemoryFileSystem fs;
  set.PutInto(fs, kPaths);
  CutPassOf(fs, set);
  // Another update set in place of the cut pass's, animations written.
  fs.Get(kPaths.Client[TArchive::Animeinfo])
      .resize(fs.Get(kPaths.Client[TArchive::Animeinfo]).size() + 24, 3);
  PlaceSet(fs, other);
  const FileSet stands = Files(fs);
  {
    Updater u(fs);
    u.HistoryFolder = kHistory;
    ASSERT_TRUE(u.Open());
    EXPECT_THROW(u.Merge(nullptr), EUpdateError);
  }
  const ForgetReport r = HistoryJournal(fs).ForgetCutShort(kHistory, kPaths);
  EXPECT_EQ(r.What, ForgetReport::TWhat::CutMerge);
  ASSERT_TRUE(r.KnownSizes);
  EXPECT_TRUE(r.Now == ClientSizesOf(stands));
  EXPECT_TRUE(r.Start == ClientSizesOf(set));
  EXPECT_TRUE(SameClient(Files(fs), stands));
  EXPECT_EQ(HistoryJournal(fs).ForgetCutShort(kHistory, kPaths).What,
            ForgetReport::TWhat::Nothing);
  RunTool(fs);
  EXPECT_TRUE(SameClient(Files(fs), ReferenceClient(stands, {&other})));
  EXPECT_TRUE(HistoryIn(fs).Merges()[0].Forgotten);
}

// An undo told to stop: before its first cut it changes nothing; between
// two cuts it leaves the rest to the next --undo.
TEST(HistoryKeeping, AnInterruptedUndoIsFinishedByTheNext) {
  const FileSet set = Generated(1);
  for (bool midway : {false, true}) {
    MemoryFileSystem fs;
    set.PutInto(fs, kPaths);
    RunTool(fs);
    const FileSet merged = Files(fs);
    std::atomic<bool> stop{!midway};
    fs.Hook = [&](const MemoryFileSystem::TCall& c) -> int64_t {
      if (c.Op == MemoryFileSystem::TOp::Truncate) stop = true;
      return -1;
    };
    try {
      HistoryJournal(fs).UndoLast(kHistory, kPaths, &stop);
      ADD_FAILURE() << "not interrupted";
    } catch (const EUndoInterrupted& e) {
      EXPECT_EQ(e.Midway, midway);
    }
    fs.Hook = nullptr;
    if (!midway) {
      EXPECT_TRUE(SameClient(Files(fs), merged));
      EXPECT_EQ(HistoryIn(fs).Pending(), MergeHistory::TPending::None);
    } else {
      EXPECT_FALSE(SameClient(Files(fs), merged));
      EXPECT_EQ(HistoryIn(fs).Pending(), MergeHistory::TPending::CutUndo);
    }
    HistoryJournal(fs).UndoLast(kHistory, kPaths);
    EXPECT_TRUE(SameClient(Files(fs), set)) << midway;
  }
}

}  // namespace
