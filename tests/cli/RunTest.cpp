// The command-line tool's run on an in-memory folder: what it says and its
// exit status where the real file system cannot easily be made to fail.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <signal.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "cli/Run.h"
#include "platform/Exceptions.h"
#include "tests/support/Fixture.h"

namespace {

#ifdef _WIN32
const long kDiskFull = ERROR_DISK_FULL;
#else
const long kDiskFull = ENOSPC;
#endif

struct Output {
  int Status;
  std::string Out, Err;
};

Output RunTool(const std::vector<std::string>& args, MemoryFileSystem& fs,
               TLanguage language = TLanguage::English) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Output o;
  o.Status = RunCli(args, fs, language);
  o.Out = testing::internal::GetCapturedStdout();
  o.Err = testing::internal::GetCapturedStderr();
  return o;
}

class CliRun : public testing::Test {
 protected:
  void SetUp() override {
    in = ClientOf(24, 500, 10, 700);
    in.Ainfo = Anim(0, 1, 1);
    in.A = Cat({Header(1, 2), Frame(0, 3)});
    in.Ginfo = GraphicInfo(0, 0, 5, 4);
    in.G = Pattern(5, 5);
    in.PutInto(fs, p);
  }
  void ExpectClientAsItWas() {
    for (TArchive k : kArchives)
      EXPECT_EQ(fs.Get(p.Client[k]), in.Of({TSide::Client, k}));
    EXPECT_TRUE(fs.Has(p.UpdateIndex()));
  }
  FileSet in;
  MemoryFileSystem fs;
  UpdatePaths p;
};

// A check reads read-only archives (it writes nothing), and says that a
// merge would fail on them, as the merge then does.
TEST_F(CliRun, ChecksReadOnlyArchivesAndRefusesToMergeIntoThem) {
  for (TArchive k : kArchives) fs.MakeReadOnly(p.Client[k]);
  Output check = RunTool({"--check"}, fs);
  EXPECT_EQ(check.Status, kExitError) << check.Err;
  EXPECT_NE(check.Out.find("update set is sound: 1 animation, 1 action, "
                           "1 frame, 1 graphic"),
            std::string::npos)
      << check.Out;
  EXPECT_NE(check.Err.find("graphic-updater: a merge would fail: Cannot open "
                           "file " +
                           p.Client[TArchive::Animeinfo] +
                           ": the file is read-only\n"),
            std::string::npos)
      << check.Err;
  Output merge = RunTool({}, fs);
  EXPECT_EQ(merge.Status, kExitError);
  EXPECT_EQ(merge.Err, "graphic-updater: Cannot open file " +
                           p.Client[TArchive::Animeinfo] +
                           ": the file is read-only\n");
  ExpectClientAsItWas();
}

// Damage --verify finds is told by a check too: a merge leaves it.
TEST_F(CliRun, ACheckTellsOfADamagedClient) {
  Output check = RunTool({"--check"}, fs);
  EXPECT_EQ(check.Status, kExitOk) << check.Err;
  EXPECT_NE(check.Err.find("warning: the client archives are damaged (2 "
                           "problems, as --verify finds them)"),
            std::string::npos)
      << check.Err;
  EXPECT_NE(check.Err.find("record 0 points past the end"), std::string::npos)
      << check.Err;
}

// The commands that only look read beside the game, which holds the
// archives open for reading; a merge under way (holding them unshared)
// still keeps them out.
TEST_F(CliRun, ReadOnlyCommandsReadBesideTheGame) {
  for (TArchive k : kArchives) fs.SharedReaders[p.Client[k]] = 1;
  EXPECT_EQ(RunTool({"--check"}, fs).Status, kExitOk);
  const Output verify = RunTool({"--verify"}, fs);
  EXPECT_EQ(verify.Err.find("Cannot open file"), std::string::npos)
      << verify.Err;
  EXPECT_NE(verify.Out.find("2 animations, 10 graphics"), std::string::npos)
      << verify.Out;
  EXPECT_EQ(RunTool({}, fs).Status, kExitError);  // a merge wants them alone
  fs.SharedReaders.clear();
  fs.Held[p.Client[TArchive::Anime]] = fmOpenReadWrite;
  for (const char* command : {"--check", "--verify"}) {
    const Output o = RunTool({command}, fs);
    EXPECT_EQ(o.Status, kExitError) << command;
    EXPECT_NE(o.Err.find("held by another program: the game, or this tool "
                         "at work in another window"),
              std::string::npos)
        << o.Err;
  }
}

TEST_F(CliRun, AFullDiskIsNamedAndRolledBack) {
  fs.ShortWriteError = kDiskFull;
  fs.Hook = [this](const MemoryFileSystem::TCall& c) -> int64_t {
    return c.Op == MemoryFileSystem::TOp::Write &&
                   c.Path == p.Client[TArchive::Graphic]
               ? 2
               : -1;
  };
  Output o = RunTool({}, fs);
  EXPECT_EQ(o.Status, kExitError);
  EXPECT_EQ(o.Err, "graphic-updater: Stream write error: " +
                       p.Client[TArchive::Graphic] +
                       ": writing 5 bytes at offset 700 failed: the disk is "
                       "full\n");
  fs.Hook = nullptr;
  ExpectClientAsItWas();
  o = RunTool({}, fs, TLanguage::Chinese);
  EXPECT_EQ(o.Status, kExitOk);
  EXPECT_EQ(o.Out,
            "已合并 1 个动画、1 个动作、1 帧、1 张图档；共追加 87 字节\n");
}

// A history that cannot be kept is a warning: the merge goes on and says
// what it did.
TEST_F(CliRun, AHistoryThatCannotBeKeptIsAWarning) {
  fs.Hook = [](const MemoryFileSystem::TCall& c) -> int64_t {
    if (c.Op == MemoryFileSystem::TOp::MakeFolder)
      throw EWriteError(ErrorDetail(c.Path, TFileFault::AccessDenied));
    return -1;
  };
  Output o = RunTool({}, fs);
  EXPECT_EQ(o.Status, kExitOk);
  EXPECT_EQ(o.Out,
            "merged 1 animation, 1 action, 1 frame, 1 graphic; "
            "appended 87 bytes\n");
  const std::string warning =
      "graphic-updater: warning: the merge history could not be kept (Stream "
      "write error: ";
  EXPECT_EQ(o.Err.substr(0, warning.size()), warning);
  EXPECT_NE(o.Err.find(": access denied); this merge can be neither completed "
                       "after a cut nor undone\n"),
            std::string::npos)
      << o.Err;
  EXPECT_FALSE(fs.Has(p.UpdateIndex()));
}

// Update sets given apart from the client, as folders beside it.
class CliRunSets : public CliRun {
 protected:
  void SetUp() override {
    CliRun::SetUp();
    for (TArchive k : kArchives) fs.Files.erase(p.Update[k]);
    for (uint8_t n = 1; n <= 3; ++n) {
      // Each its own animation index: no set is another's version.
      FileSet set = in;
      set.Ainfo = Anim(0, 1, uint8_t(10 * n));
      set.G = Pattern(5, uint8_t(10 * n + 1));
      const UpdatePaths at(".", Set(n));
      for (TArchive k : kArchives)
        fs.Put(at.Update[k], set.Of({TSide::Update, k}));
      fs.Folders.insert(Set(n));  // kept when its files are deleted
      sets.push_back(set);
    }
  }
  static std::string Set(int n) { return "s" + std::to_string(n); }
  // The client after the first n sets, each merged by a run of its own.
  FileSet ClientAfter(int n) {
    MemoryFileSystem ref;
    in.PutInto(ref, p);
    for (TArchive k : kArchives) ref.Files.erase(p.Update[k]);
    for (int k = 1; k <= n; ++k) {
      const UpdatePaths at(".", Set(k));
      for (TArchive a : kArchives)
        ref.Put(at.Update[a], sets[k - 1].Of({TSide::Update, a}));
      ref.Folders.insert(Set(k));
      EXPECT_EQ(RunTool({".", Set(k)}, ref).Status, kExitOk);
    }
    return Snapshot(ref, p);
  }
  bool SetInPlace(int n) {
    const UpdatePaths at(".", Set(n));
    for (TArchive k : kArchives)
      if (!fs.Has(at.Update[k]) ||
          fs.Get(at.Update[k]) != sets[n - 1].Of({TSide::Update, k}))
        return false;
    return true;
  }
  std::vector<FileSet> sets;
};

// The same command run again after its first set was merged and deleted
// (a kill in the second): the emptied folder is left out, with a word,
// and the rest merges; given alone, it is nothing to merge (not the
// client's own set).
TEST_F(CliRunSets, ARunAgainLeavesOutTheFolderItsFirstSetLeftEmpty) {
  const FileSet both = ClientAfter(2);
  ASSERT_EQ(RunTool({".", "s1"}, fs).Status, kExitOk);
  Output o = RunTool({".", "s1", "s2"}, fs);
  EXPECT_EQ(o.Status, kExitOk) << o.Err;
  EXPECT_NE(o.Err.find("warning: s1 holds none of the update set's files"),
            std::string::npos)
      << o.Err;
  EXPECT_TRUE(SameClient(Snapshot(fs, p), both));
  o = RunTool({".", "s2"}, fs);
  EXPECT_EQ(o.Status, kExitNoUpdateSet) << o.Err;
  EXPECT_EQ(o.Err,
            "graphic-updater: s2 holds none of the update set's files "
            "(Ainfo.bin, A.bin, Ginfo.bin, G.bin; a set merged already "
            "leaves its folder so): leave it out\n");
  EXPECT_TRUE(SameClient(Snapshot(fs, p), both));
}

#ifndef _WIN32
// Ctrl+C in the second of three sets: the first stays merged and is named,
// the second is rolled back and stays, the third is named as not merged
// for the interrupt (not for a failure). The interrupt request is never
// cleared, so the run goes in a child process of its own.
using CliRunSetsDeathTest = CliRunSets;
TEST_F(CliRunSetsDeathTest, AnInterruptInTheSecondSetSaysWhatWasMerged) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FileSet first = ClientAfter(1);
  const auto run = [&] {
    const std::string firstIndex = UpdatePaths(".", "s1").UpdateIndex();
    fs.Hook = [&](const MemoryFileSystem::TCall& c) -> int64_t {
      if (c.Op == MemoryFileSystem::TOp::Write &&
          c.Path == p.Client[TArchive::Graphic] && !fs.Has(firstIndex))
        ::raise(SIGINT);
      return -1;
    };
    const Output o = RunTool({".", "s1", "s2", "s3"}, fs);
    fs.Hook = nullptr;
    const char* wrong =
        o.Status != kExitInterrupted ? "exit status"
        : o.Err.find(
              "interrupted: this update set was not merged; the "
              "client archives are as the sets before it left them, "
              "and this set stays\n") == std::string::npos
            ? "the interrupt's words"
        : o.Err.find("merged before the interrupt: s1\n") == std::string::npos
            ? "the set merged"
        : o.Err.find("not merged, as the run was interrupted: s3\n") ==
                std::string::npos
            ? "the set left"
        : !SameClient(Snapshot(fs, p), first) ? "the client"
        : !SetInPlace(2) || !SetInPlace(3)    ? "the sets left"
                                              : nullptr;
    if (wrong) std::fprintf(stderr, "wrong: %s\n%s", wrong, o.Err.c_str());
    std::fflush(stderr);
    std::_Exit(wrong ? 1 : 0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
