// Open, Finish and the states around Merge: which files are touched, in
// which order, and what is refused.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "tests/support/Fixture.h"
#include "tests/support/HistoryFixture.h"
#include "updater/Updater.h"
#include "updater/messages/UpdateErrors.h"

namespace {

// A set small enough to count by hand: a client with ten graphic records (400 bytes at 40 each),
// and an update of one animation with one frame and one graphic of five bytes.
FileSet SmallSet() {
  FileSet s = ClientOf(24, 500, 10, 700);
  s.Ainfo = Anim(0, 1, 1);
  s.A = Cat({Header(1, 2), Frame(0, 3)});
  s.Ginfo = GraphicInfo(0, 0, 5, 4);
  s.G = Pattern(5, 5);
  return s;
}

// Picks the log lines of one verb and keeps what follows it, in the order of the calls. It serves
// for writes and truncations as well as opens.
std::vector<std::string> Opened(const std::vector<std::string>& log,
                                const char* verb) {
  std::vector<std::string> out;
  const std::string prefix = std::string(verb) + " ";
  for (const std::string& line : log)
    if (line.compare(0, prefix.size(), prefix) == 0)
      out.push_back(line.substr(prefix.size()));
  return out;
}

class UpdaterLifecycle : public testing::Test {
 protected:
  void SetUp() override {
    SmallSet().PutInto(fs, p);
    // Turned on after the files are put, so the log starts with the test's own calls.
    fs.LogCalls = true;
  }
  MemoryFileSystem fs;
  UpdatePaths p;
};

TEST_F(UpdaterLifecycle, OpensTheEightFilesInOrderAndClosesInOrder) {
  Updater updater(fs);
  // Set before Open, which opens the history too.
  updater.HistoryFolder = "/state";
  ASSERT_TRUE(updater.Open());
  EXPECT_EQ(fs.Log[0], "exists " + p.UpdateIndex());
  EXPECT_EQ(fs.Log[1], "sizebyname " + p.UpdateIndex());
  // The history after the eight: a copy refused one of them touches none.
  const std::string history = updater.HistoryPath();
  EXPECT_EQ(history.compare(0, 7, std::string("/state") + kPathDelimiter), 0)
      << history;
  EXPECT_EQ(Opened(fs.Log, "open"),
            (std::vector<std::string>{
                p.UpdateIndex(), p.Update[TArchive::Anime],
                p.Update[TArchive::Graphicinfo], p.Update[TArchive::Graphic],
                p.Client[TArchive::Animeinfo], p.Client[TArchive::Anime],
                p.Client[TArchive::Graphicinfo], p.Client[TArchive::Graphic],
                history}));
  updater.Merge(nullptr);
  fs.Log.clear();
  updater.Finish();
  // The update set is deleted while still held and let go (it is gone then
  // on every system), then the history, then the client archives closed.
  std::vector<std::string> finish;
  for (const std::string& line : fs.Log)
    if (line.compare(0, 6, "close ") == 0 || line.compare(0, 7, "delete ") == 0)
      finish.push_back(line);
  // The client archives close with Graphic before Graphicinfo, the reverse of how that pair was
  // opened.
  EXPECT_EQ(
      finish,
      (std::vector<std::string>{
          "delete " + p.UpdateIndex(), "delete " + p.Update[TArchive::Anime],
          "delete " + p.Update[TArchive::Graphicinfo],
          "delete " + p.Update[TArchive::Graphic], "close " + p.UpdateIndex(),
          "close " + p.Update[TArchive::Anime],
          "close " + p.Update[TArchive::Graphicinfo],
          "close " + p.Update[TArchive::Graphic], "close " + history,
          "close " + p.Client[TArchive::Animeinfo],
          "close " + p.Client[TArchive::Anime],
          "close " + p.Client[TArchive::Graphic],
          "close " + p.Client[TArchive::Graphicinfo]}));
  EXPECT_FALSE(fs.Has(p.UpdateIndex()) || fs.Has(p.Update[TArchive::Anime]) ||
               fs.Has(p.Update[TArchive::Graphicinfo]) ||
               fs.Has(p.Update[TArchive::Graphic]));
  EXPECT_TRUE(fs.Has(p.Client[TArchive::Animeinfo]) &&
              fs.Has(p.Client[TArchive::Graphic]));
}

TEST_F(UpdaterLifecycle, WithoutAnUpdateIndexOpensNothing) {
  fs.Files.erase(p.UpdateIndex());
  Updater updater(fs);
  EXPECT_FALSE(updater.Open());
  // It looks for what a merge cut short between its deletions left (there
  // is no history of one here), and opens and changes nothing.
  for (const std::string& call : fs.Log)
    EXPECT_TRUE(call.compare(0, 7, "exists ") == 0 ||
                call.compare(0, 13, "folderexists ") == 0 ||
                call.compare(0, 9, "fullpath ") == 0)
        << call;
  // Counted before the refused Merge, which may not even look at a file.
  const size_t calls = fs.Log.size();
  EXPECT_THROW(updater.Merge(nullptr), EUpdateError);
  EXPECT_EQ(fs.Log.size(), calls);
}

TEST_F(UpdaterLifecycle, OpenStopsAtTheFirstFileThatFails) {
  struct Case {
    std::string* Missing;
    // How many files come before the missing one in the order of opening: the update's Graphic is
    // the fourth, so 3 are held; the client's Graphic is the eighth, so 7.
    size_t OpenedBefore;
  } cases[] = {{&p.Update[TArchive::Graphic], 3},
               {&p.Client[TArchive::Animeinfo], 4},
               {&p.Client[TArchive::Graphic], 7}};
  for (const Case& c : cases) {
    MemoryFileSystem one;
    SmallSet().PutInto(one, p);
    one.Files.erase(*c.Missing);
    Updater updater(one);
    try {
      updater.Open();
      ADD_FAILURE() << "no error for " << *c.Missing;
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message, "Cannot open file " + *c.Missing);
    }
    // Those opened before stay open; nothing was created.
    EXPECT_EQ(one.Held.size(), c.OpenedBefore) << *c.Missing;
    // The client archives are opened for writing, which must not create one that is missing.
    EXPECT_FALSE(one.Has(*c.Missing));
    // The start button may still be pressed: refused, nothing written.
    one.LogCalls = true;
    EXPECT_THROW(updater.Merge(nullptr), EUpdateError);
    EXPECT_TRUE(Opened(one.Log, "write").empty());
    EXPECT_EQ(updater.State(), Updater::TState::OpenFailed);
  }
}

TEST_F(UpdaterLifecycle, ReadOnlyOrHeldArchiveIsAnOpenError) {
  fs.MakeReadOnly(p.Client[TArchive::Anime]);
  Updater updater(fs);
  EXPECT_THROW(updater.Open(), EFOpenError);

  MemoryFileSystem held;
  SmallSet().PutInto(held, p);
  // Kept in a variable so that the file stays held while the second Updater opens. A handle for
  // reading is enough to have it refused.
  auto other = held.OpenFile(p.Client[TArchive::Graphicinfo], fmOpenRead);
  Updater second(held);
  EXPECT_THROW(second.Open(), EFOpenError);
}

TEST_F(UpdaterLifecycle, MergeOnlyOnceAndFinishOnlyAfterMerge) {
  Updater updater(fs);
  ASSERT_TRUE(updater.Open());
  EXPECT_THROW(updater.Finish(), EUpdateError);
  // An early Finish would otherwise delete a set that is not merged yet.
  EXPECT_TRUE(fs.Has(p.UpdateIndex()));
  updater.Merge(nullptr);
  // Merging again would append the same records a second time, and the archive would grow past
  // this copy.
  const Bytes after = fs.Get(p.Client[TArchive::Graphicinfo]);
  EXPECT_THROW(updater.Merge(nullptr), EUpdateError);
  EXPECT_EQ(fs.Get(p.Client[TArchive::Graphicinfo]), after);
  updater.Finish();
  EXPECT_THROW(updater.Finish(), EUpdateError);
}

// Anime is the second of four deletions, so the two after it show that Finish went on. The index
// is gone as well, and without it the next Open finds no set to merge.
TEST_F(UpdaterLifecycle, FinishGoesOnPastAFileItCannotDelete) {
  fs.Undeletable.insert(p.Update[TArchive::Anime]);
  Updater updater(fs);
  ASSERT_TRUE(updater.Open());
  updater.Merge(nullptr);
  updater.Finish();
  EXPECT_TRUE(fs.Has(p.Update[TArchive::Anime]));
  EXPECT_FALSE(fs.Has(p.UpdateIndex()) ||
               fs.Has(p.Update[TArchive::Graphicinfo]) ||
               fs.Has(p.Update[TArchive::Graphic]));
  ASSERT_EQ(updater.UndeletedFiles().size(), 1u);
  EXPECT_EQ(updater.UndeletedFiles()[0].Path, p.Update[TArchive::Anime]);
}

// Another Updater on the same files, opened at each deletion of Finish,
// must find no update set or fail to open it: never merge it again.
TEST_F(UpdaterLifecycle, AnotherUpdaterDuringFinishCannotMergeTheSet) {
  Updater updater(fs);
  ASSERT_TRUE(updater.Open());
  updater.Merge(nullptr);
  const Bytes merged = fs.Get(p.Client[TArchive::Graphicinfo]);
  std::vector<std::string> outcomes;
  // The second Updater works on the same file system and so runs through this same hook. The flag
  // keeps a deletion of its own from starting a third.
  bool inside = false;
  fs.Hook = [&](const MemoryFileSystem::TCall& c) -> int64_t {
    // Returning -1 lets the call go on as usual, so the hook only watches and the deletions still
    // happen.
    if (c.Op != MemoryFileSystem::TOp::Delete || inside) return -1;
    inside = true;
    Updater second(fs);
    try {
      if (second.Open()) {
        second.Merge(nullptr);
        outcomes.push_back("merged again");
      } else {
        outcomes.push_back("no update set");
      }
    } catch (const EFOpenError& e) {
      outcomes.push_back(e.Message);
    }
    inside = false;
    return -1;
  };
  updater.Finish();
  // One outcome for each of the four deletions. The hook runs before the file goes: at the first
  // the index is still there but held, so opening it fails; at the other three it is gone and Open
  // returns false.
  EXPECT_EQ(outcomes, (std::vector<std::string>{
                          "Cannot open file " + p.UpdateIndex(),
                          "no update set", "no update set", "no update set"}));
  EXPECT_EQ(fs.Get(p.Client[TArchive::Graphicinfo]), merged);
  EXPECT_TRUE(updater.UndeletedFiles().empty());
  EXPECT_FALSE(fs.Has(p.UpdateIndex()) || fs.Has(p.Update[TArchive::Anime]) ||
               fs.Has(p.Update[TArchive::Graphicinfo]) ||
               fs.Has(p.Update[TArchive::Graphic]));
}

TEST_F(UpdaterLifecycle, CheckWritesNothingAndReportsWhatMergeAppends) {
  Updater updater(fs);
  ASSERT_TRUE(updater.Open());
  // A copy, so that it still holds the check's numbers after Merge.
  MergeTotals check = updater.Check();
  EXPECT_TRUE(Opened(fs.Log, "write").empty());
  EXPECT_TRUE(Opened(fs.Log, "truncate").empty());
  updater.Merge(nullptr);
  const MergeTotals& merged = updater.Totals();
  EXPECT_EQ(check.Frames, 1);
  EXPECT_EQ(check.Frames, merged.Frames);
  // One 12-byte index record, 30 bytes of header and frame, one 40-byte graphic record and 5 bytes
  // of graphic, all from SmallSet.
  EXPECT_EQ(check.Appended, Sizes(12, 30, 40, 5));
  EXPECT_EQ(check.Appended, merged.Appended);
  EXPECT_EQ(check.Start[TArchive::Graphicinfo], 400);
}

// A check writes nothing, so read-only client archives (a read-only medium)
// do not stop it; they stop a merge, and an Updater opened to check
// refuses to merge.
TEST_F(UpdaterLifecycle, CheckOpensTheClientArchivesForReadingOnly) {
  for (const std::string* archive :
       {&p.Client[TArchive::Animeinfo], &p.Client[TArchive::Anime],
        &p.Client[TArchive::Graphicinfo], &p.Client[TArchive::Graphic]})
    fs.MakeReadOnly(*archive);
  const FileSet before = SmallSet();
  {
    // The block matters: the failed Open leaves the four update files held until this Updater is
    // gone, and the checker could not open them while they are.
    Updater merger(fs);
    EXPECT_THROW(merger.Open(), EFOpenError);
  }

  Updater checker(fs);
  ASSERT_TRUE(checker.Open(Updater::TAccess::CheckOnly));
  EXPECT_EQ(checker.Check().Appended[TArchive::Graphicinfo], 40);
  try {
    checker.Merge(nullptr);
    ADD_FAILURE() << "merged after opening to check";
  } catch (const EUpdateError& e) {
    // The id tells this refusal from those for a second merge or a failed Open, which throw the
    // same type.
    EXPECT_EQ(e.Id, TMsg::OpenedForCheck);
  }
  EXPECT_TRUE(Opened(fs.Log, "write").empty());
  EXPECT_TRUE(Opened(fs.Log, "truncate").empty());
  EXPECT_EQ(fs.Get(p.Client[TArchive::Graphicinfo]), before.Graphicinfo);
  // The refusal leaves the Updater as ready as before, unlike a failed Open.
  EXPECT_EQ(checker.State(), Updater::TState::Ready);
}

}  // namespace
