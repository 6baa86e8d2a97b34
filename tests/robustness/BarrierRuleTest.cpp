// The rule that decides what of a cut pass is its own, row by row: a pass
// whose every level drains several times, cut at each of its changes; the
// disk as a kill leaves it (every write kept) or as a power cut may (what
// was not flushed kept, lost, zeroed, garbled, torn, mixed); then another
// program appends whole animations or graphics, or nothing; then the next
// run. Each row must end as one clean merge that keeps every byte of the
// other program, or refuse, touching nothing, with a way out that, followed,
// ends so. The rows after a restart where the other program's bytes could
// not be told from the pass's own garbled (they lie where its unflushed
// writes went, at some moment of the pass) are the only ones that may lose
// them: the test lists them.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "tests/robustness/CutFileSystem.h"
#include "tests/robustness/Samples.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"
#include "updater/history/HistoryFile.h"
#include "updater/history/HistoryJournal.h"

namespace {

using TAfter = CutFileSystem::TAfter;

const char kHistory[] = "/state/graphic-updater";
const UpdatePaths kPaths;
// The other program's update set, merged by the plain pass from a folder
// of its own.
const UpdatePaths kForeignPaths(".", "foreign");

FileSet Set() {
  SampleOptions o;
  o.Seed = 33;
  o.Frames = 160;
  o.ClientGraphics = 20;
  // Many small animations: the animation index drains several times.
  o.MaxActions = 2;
  o.MaxFrames = 3;
  o.MaxGraphicBytes = 1500;
  return GeneratedSet(o);
}

// Two animations of another program: two actions, three frames, graphics
// of its own.
FileSet ForeignSet() {
  FileSet f;
  f.Ainfo = Cat({Anim(0, 1, 91), Anim(40, 1, 92)});
  f.A = Cat(
      {Header(2, 93), Frame(0, 94), Frame(1, 95), Header(1, 96), Frame(1, 97)});
  f.Ginfo = Cat({GraphicInfo(0, 0, 300, 98), GraphicInfo(1, 300, 500, 99)});
  f.G = Pattern(800, 100);
  return f;
}

enum class TForeign { None, Animations, Graphics };
const char* NameOf(TForeign f) {
  switch (f) {
    case TForeign::None:
      return "nothing appended";
    case TForeign::Animations:
      return "another program's animations appended";
    case TForeign::Graphics:
      return "another program's graphics appended";
  }
  return "";
}

// What the other program appended: where each archive stood, and its bytes.
struct Appended {
  FourSizes At;
  PerArchive<Bytes> What;
  bool Any() const {
    for (TArchive k : kArchives)
      if (!What[k].empty()) return true;
    return false;
  }
};

// Appends as another program would, after whatever the archives end in.
Appended AppendForeign(MemoryFileSystem& disk, TForeign foreign) {
  Appended a;
  // It appends after whole records, as this tool would: a torn index tail
  // (of the cut pass) cut off first.
  if (foreign != TForeign::None) ReferenceRepair(disk, kPaths);
  for (TArchive k : kArchives)
    a.At[k] = int64_t(disk.Get(kPaths.Client[k]).size());
  // An index that stays torn (its last whole record damaged): the other
  // program, numbering records by the index's size, appends nothing.
  if (a.At[TArchive::Animeinfo] % 12 != 0 ||
      a.At[TArchive::Graphicinfo] % 40 != 0)
    return a;
  if (foreign == TForeign::Animations) {
    const FileSet f = ForeignSet();
    for (TArchive k : kArchives)
      disk.Put(kForeignPaths.Update[k], f.Of({TSide::Update, k}));
    disk.Folders.insert("foreign");
    ReferenceMerge(disk, kForeignPaths, nullptr);
    for (TArchive k : kArchives) disk.Files.erase(kForeignPaths.Update[k]);
  } else if (foreign == TForeign::Graphics) {
    // Two graphics, numbered and addressed as the index and data stand.
    Bytes& gi = disk.Get(kPaths.Client[TArchive::Graphicinfo]);
    Bytes& g = disk.Get(kPaths.Client[TArchive::Graphic]);
    for (uint8_t n = 0; n < 2; ++n) {
      gi = Cat({gi, GraphicInfo(uint32_t(gi.size() / 40), uint32_t(g.size()),
                                200, uint8_t(110 + n))});
      g = Cat({g, Pattern(200, uint8_t(120 + n))});
    }
  }
  for (TArchive k : kArchives) {
    const Bytes& now = disk.Get(kPaths.Client[k]);
    a.What[k] = Bytes(now.begin() + a.At[k], now.end());
  }
  return a;
}

bool Kept(const FileSet& files, const Appended& a) {
  for (TArchive k : kArchives) {
    const Bytes& b = files.Of({TSide::Client, k});
    if (int64_t(b.size()) < a.At[k] + int64_t(a.What[k].size()) ||
        !std::equal(a.What[k].begin(), a.What[k].end(), b.begin() + a.At[k]))
      return false;
  }
  return true;
}

// Each moment of a clean run, as the disk saw it before each change: per
// client archive, what its last flush made durable and what was written.
struct Moment {
  FourSizes Durable, Written;
};

// The other program's bytes lie where, at some moment of the pass, its
// writes not yet flushed went: only there can a power cut leave bytes that
// no content tells from the pass's own.
bool WithinUnflushedWrites(const std::vector<Moment>& moments,
                           const Appended& a, const FileSet& files) {
  for (const Moment& m : moments) {
    bool fits = true;
    for (TArchive k : kArchives) {
      const int64_t size = int64_t(files.Of({TSide::Client, k}).size());
      fits = fits && size <= m.Written[k] &&
             (a.What[k].empty() || a.At[k] >= m.Durable[k]);
    }
    if (fits) return true;
  }
  return false;
}

void RunTool(TFileSystem& fs) {
  try {
    Updater updater(fs);
    updater.HistoryFolder = kHistory;
    updater.BufferSizes = SmallMergeBuffers();
    if (!updater.Open()) return;
    updater.Merge(nullptr);
    updater.Finish();
  } catch (const PowerCut&) {
  }
}

// The set without its first n animation records: what a merge that goes
// on after them merges (the records point into the other files by
// address, which stay).
FileSet WithoutFirst(const FileSet& set, int64_t n) {
  FileSet s = set;
  s.Ainfo.erase(s.Ainfo.begin(), s.Ainfo.begin() + 12 * n);
  return s;
}

// How many whole animation records of one clean merge the client holds
// past where that merge began, from its first on.
int64_t RecordsOfTheMerge(const FileSet& client, const FileSet& original,
                          const FileSet& once) {
  const size_t start = original.Animeinfo.size();
  int64_t n = 0;
  for (size_t at = start;
       at + 12 <= client.Animeinfo.size() && at + 12 <= once.Animeinfo.size() &&
       std::equal(once.Animeinfo.begin() + at, once.Animeinfo.begin() + at + 12,
                  client.Animeinfo.begin() + at);
       at += 12)
    ++n;
  return n;
}

FileSet MergedOnto(const FileSet& client, const FileSet& set) {
  MemoryFileSystem fs;
  client.PutInto(fs, kPaths);
  for (TArchive k : kArchives)
    fs.Put(kPaths.Update[k], set.Of({TSide::Update, k}));
  ReferenceRepair(fs, kPaths);
  ReferenceMerge(fs, kPaths, nullptr);
  return Snapshot(fs, kPaths);
}

struct Fate {
  const char* Name;
  TAfter How;
  bool Restart;
};
bool AnyFile(const std::string&) { return true; }

const Fate kFates[] = {
    {"killed", TAfter::Keep, false},
    {"power cut, unflushed kept", TAfter::Keep, true},
    {"power cut, unflushed lost", TAfter::Drop, true},
    {"power cut, unflushed zeroed", TAfter::Zeroed, true},
    {"power cut, unflushed garbled", TAfter::Garble, true},
    {"power cut, last writes torn", TAfter::Torn, true},
    {"power cut, mixed", TAfter::Mixed, true},
};

TEST(BarrierRule, EveryCutEndsInOneCleanMergeKeepingAnotherProgramsBytes) {
  const FileSet set = Set();
  const FileSet once = MergedOnto(set, set);
  std::vector<Moment> moments;
  size_t changes = 0;
  {
    MemoryFileSystem disk;
    set.PutInto(disk, kPaths);
    CutFileSystem fs(disk);
    fs.OnChange = [&] {
      Moment m;
      for (TArchive k : kArchives) {
        const std::string& path = kPaths.Client[k];
        m.Durable[k] = fs.DurableSize(path);
        m.Written[k] = int64_t(disk.Get(path).size());
      }
      moments.push_back(m);
    };
    RunTool(fs);
    // The pass and its end: up to the first deletion of the update set
    // (after it, what a cut leaves is the rest of a merged set).
    changes = fs.DeletedAt.at(kPaths.UpdateIndex()) + 1;
    ASSERT_TRUE(SameClient(Snapshot(disk, kPaths), once));
  }
  // Each level drains several times; the three that others point into are
  // flushed as often (the animation index, pointed at by nothing, only at
  // the end).
  for (TArchive k : kArchives) {
    size_t writes = 0, flushes = 0;
    for (size_t i = 1; i < moments.size(); ++i) {
      writes += moments[i].Written[k] != moments[i - 1].Written[k];
      flushes += moments[i].Durable[k] != moments[i - 1].Durable[k];
    }
    EXPECT_GE(writes, 3u) << "writes of " << kPaths.Client[k];
    if (k != TArchive::Animeinfo) {
      EXPECT_GE(flushes, 3u) << "flushes of " << kPaths.Client[k];
    }
  }

  size_t rows = 0, refused = 0, reached = 0, cutBack = 0, stood = 0,
         continuedRows = 0;
  std::vector<std::string> indistinguishable;
  for (size_t at = 0; at < changes; ++at) {
    for (const Fate& fate : kFates) {
      for (TForeign foreign :
           {TForeign::None, TForeign::Animations, TForeign::Graphics}) {
        std::ostringstream row;
        row << "cut at change " << at << ", " << fate.Name << ", "
            << NameOf(foreign);
        const std::string what = row.str();
        ++rows;
        MemoryFileSystem disk;
        set.PutInto(disk, kPaths);
        {
          CutFileSystem fs(disk);
          fs.CutAt = at;
          RunTool(fs);
          fs.Restore(fate.How, at * 7 + size_t(foreign), &AnyFile);
        }
        if (fate.Restart) disk.Boot = "started again";
        const Appended appended = AppendForeign(disk, foreign);
        const FileSet before = Snapshot(disk, kPaths);
        const std::string historyPath =
            HistoryFile(disk, kHistory, kPaths.Root).Path();
        const Bytes history =
            disk.Has(historyPath) ? disk.Get(historyPath) : Bytes();

        // The next run, and the way out of a refusal followed.
        bool recoveredCut = false, standing = false, continued = false;
        auto next = [&] {
          Updater u(disk);
          u.HistoryFolder = kHistory;
          u.BufferSizes = SmallMergeBuffers();
          if (!u.Open()) return;
          u.Merge(nullptr);
          u.Finish();
          for (const RecoveryNote& n : u.Recovered()) {
            recoveredCut |=
                n.Kind == RecoveryNote::TKind::CutBack && n.From != n.To;
            standing |= n.Kind == RecoveryNote::TKind::EndRecorded ||
                        n.Kind == RecoveryNote::TKind::MergedBefore;
            continued |= n.Kind == RecoveryNote::TKind::Continued;
          }
        };
        bool wayOut = false;
        try {
          next();
        } catch (const EUpdateError& e) {
          ++refused;
          reached += e.Id == TMsg::CutMergeForeignReached;
          EXPECT_TRUE(e.Id == TMsg::CutMergeForeign ||
                      e.Id == TMsg::CutMergeForeignReached)
              << what << ": " << e.Message;
          EXPECT_TRUE(SameClient(Snapshot(disk, kPaths), before)) << what;
          EXPECT_EQ(disk.Has(historyPath) ? disk.Get(historyPath) : Bytes(),
                    history)
              << what;
          // The way out it names: give the cut pass up, then merge.
          HistoryJournal(disk).ForgetCutShort(kHistory, kPaths);
          next();
          wayOut = true;
        }
        const FileSet after = Snapshot(disk, kPaths);
        for (TArchive k : kArchives)
          EXPECT_FALSE(disk.Has(kPaths.Update[k])) << what;
        cutBack += recoveredCut;
        stood += standing;

        if (!appended.Any()) {
          EXPECT_TRUE(SameClient(after, once)) << what;
          EXPECT_FALSE(wayOut) << what << ": refused, nothing else there";
          continue;
        }
        if (!Kept(after, appended)) {
          // Only a power cut can leave bytes that no content tells apart.
          EXPECT_TRUE(fate.Restart) << what
                                    << ": the other program's bytes "
                                       "were cut without a restart";
          EXPECT_TRUE(WithinUnflushedWrites(moments, appended, before))
              << what << ": the other program's bytes were cut";
          EXPECT_TRUE(SameClient(after, once)) << what;
          indistinguishable.push_back(what);
          continue;
        }
        // Kept: the merge stood before them, or goes on after them with
        // the animations the game does not reach yet, or is made after them
        // once (no animation of the cut pass reached).
        const int64_t reached = RecordsOfTheMerge(before, set, once);
        continuedRows += continued;
        if (standing) {
          EXPECT_TRUE(SameClient(after, before)) << what;
        } else if (!recoveredCut) {
          EXPECT_EQ(continued, reached > 0) << what;
          EXPECT_TRUE(
              SameClient(after, MergedOnto(before, WithoutFirst(set, reached))))
              << what << ": " << reached << " animations reached";
        }
      }
    }
  }
  std::cout << "rows: " << rows << " (" << changes
            << " changes in a pass); refused " << refused << " (" << reached
            << " with animations of the pass reached)"
            << ", the cut pass's bytes cut off " << cutBack
            << ", the merge found standing " << stood
            << ", gone on after "
               "another program's bytes "
            << continuedRows << "; " << indistinguishable.size()
            << " rows after a restart lost another program's bytes lying "
               "where the pass's unflushed writes went:\n";
  for (const std::string& row : indistinguishable)
    std::cout << "  " << row << "\n";
}

}  // namespace
