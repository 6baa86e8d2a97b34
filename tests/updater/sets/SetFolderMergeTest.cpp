// A merge whose update set lies apart from the client (a set folder, or a
// zip unpacked into a temporary folder): the client's archives grow as the
// plain pass says, the set's files are deleted where they lie, and the
// history is the client's, its leftovers found in the set's folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/GeneratedSet.h"
#include "tests/support/HistoryFixture.h"
#include "tests/support/ReferencePass.h"
#include "tests/support/ZipWriter.h"
#include "updater/Updater.h"
#include "updater/history/MergeHistory.h"
#include "updater/sets/PreparedSet.h"

namespace {

const char kHistory[] = "/state/graphic-updater";
const UpdatePaths kApart("game", "dl");

FileSet Generated(uint64_t seed) {
  SampleOptions o;
  o.Seed = seed;
  o.Frames = 200;
  o.ClientGraphics = 40;
  return GeneratedSet(o);
}

// The client after the plain pass merged the set in the client folder.
FileSet Reference(const FileSet& set) {
  MemoryFileSystem fs;
  set.PutInto(fs, UpdatePaths("game"));
  ReferenceMerge(fs, UpdatePaths("game"), nullptr);
  return Snapshot(fs, UpdatePaths("game"));
}

MergeHistory HistoryOf(MemoryFileSystem& fs, const std::string& client) {
  const Bytes& b = fs.Get(HistoryFile(fs, kHistory, client).Path());
  return MergeHistory::Parse(std::string(b.begin(), b.end()));
}

// A whole run; the update files it could not delete.
size_t Merge(MemoryFileSystem& fs, const UpdatePaths& paths) {
  Updater u(fs, paths);
  u.HistoryFolder = kHistory;
  EXPECT_TRUE(u.Open());
  u.Merge(nullptr);
  u.Finish();
  return u.UndeletedFiles().size();
}

bool Logged(const MemoryFileSystem& fs, const std::string& call) {
  return std::find(fs.Log.begin(), fs.Log.end(), call) != fs.Log.end();
}

TEST(SetApart, MergedIntoTheClientDeletedWhereItLiesKeptInTheClientsHistory) {
  const FileSet set = Generated(1);
  MemoryFileSystem fs;
  set.PutInto(fs, kApart);
  fs.LogCalls = true;
  EXPECT_EQ(Merge(fs, kApart), 0u);
  EXPECT_TRUE(SameClient(Snapshot(fs, kApart), Reference(set)));
  for (TArchive k : kArchives) EXPECT_FALSE(fs.Has(kApart.Update[k]));
  EXPECT_TRUE(Logged(fs, "flushfolder dl")) << "the deletions made durable";
  const MergeHistory h = HistoryOf(fs, "game");
  ASSERT_EQ(h.Merges().size(), 1u);
  EXPECT_TRUE(h.Merges()[0].Completed && h.Merges()[0].Deleted);
}

TEST(SetApart, TheRestOfAMergedSetIsDeletedFromItsFolder) {
  const FileSet set = Generated(2);
  MemoryFileSystem fs;
  set.PutInto(fs, kApart);
  // A run cut between the deletions: the index went, the rest stayed.
  fs.Undeletable = {kApart.Update[TArchive::Anime],
                    kApart.Update[TArchive::Graphicinfo],
                    kApart.Update[TArchive::Graphic]};
  EXPECT_EQ(Merge(fs, kApart), 3u);
  fs.Undeletable.clear();
  fs.LogCalls = true;
  Updater next(fs, kApart);
  next.HistoryFolder = kHistory;
  EXPECT_FALSE(next.Open());
  EXPECT_EQ(next.Leftovers().Deleted,
            (std::vector<std::string>{kApart.Update[TArchive::Anime],
                                      kApart.Update[TArchive::Graphicinfo],
                                      kApart.Update[TArchive::Graphic]}));
  for (TArchive k : kArchives) EXPECT_FALSE(fs.Has(kApart.Update[k]));
  EXPECT_TRUE(Logged(fs, "flushfolder dl"));
  EXPECT_TRUE(SameClient(Snapshot(fs, kApart), Reference(set)));
}

TEST(SetApart, AZippedSetMergesAsThePlacedOneAndLeavesNothingBehind) {
  const FileSet set = Generated(3);
  MemoryFileSystem fs;
  set.PutInto(fs, UpdatePaths("game"));
  std::vector<ZipSpecEntry> entries;
  for (TArchive k : kArchives) {
    ZipSpecEntry e;
    e.Name = std::string("Set/") + ArchiveFileName(k, TSide::Update);
    e.Data = set.Of({TSide::Update, k});
    entries.push_back(e);
    fs.Files.erase(UpdatePaths("game").Update[k]);
  }
  const Bytes zip = MakeZip(entries);
  fs.Put("set.zip", zip);
  fs.Folders.insert("tmp");
  const size_t files = fs.Files.size();
  {
    PreparedSet prepared(fs, {SetSource::TKind::Zip, "set.zip"});
    EXPECT_EQ(Merge(fs, prepared.Paths("game")), 0u);
  }
  EXPECT_TRUE(SameClient(Snapshot(fs, UpdatePaths("game")), Reference(set)));
  EXPECT_EQ(HistoryOf(fs, "game").Merges().size(), 1u);
  EXPECT_EQ(fs.Get("set.zip"), zip);
  for (const std::string& folder : fs.Folders)
    EXPECT_NE(folder.rfind(std::string("tmp") + kPathDelimiter, 0), 0u)
        << "left: " << folder;
  EXPECT_EQ(fs.Files.size(), files + 1) << "the zip, the archives, a history";
}

}  // namespace
