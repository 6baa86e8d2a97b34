// Durability as the system sees it: the real file layer's flushes and cuts
// reach the system's own calls, for the client archives and the history of
// a merge on the real file system, and their failures are errors. Every
// test above the file layer runs on the memory file system, which cannot
// tell a flush that never reaches the system.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "tests/robustness/Samples.h"
#include "tests/robustness/SystemCalls.h"
#include "updater/Updater.h"
#include "updater/history/HistoryFile.h"
#include "updater/messages/Explain.h"

namespace {

struct MergeFolder {
  MergeFolder() : History(Disk.Dir / "state") {}
  DiskFolder Disk;
  std::string History;
};

// Once a merge returns, every file it wrote — the four client archives and
// the history — was flushed after its last write.
TEST(Durability, AMergeLeavesEveryFileItWroteFlushed) {
  MergeFolder f;
  WatchSystemCalls();
  {
    Updater u(RealFileSystem(), f.Disk.Paths);
    u.HistoryFolder = f.History;
    ASSERT_TRUE(u.Open());
    u.Merge(nullptr);
    u.Finish();
  }
  for (TArchive k : kArchives) {
    const FileCalls c = CallsTo(f.Disk.Paths.Client[k]);
    EXPECT_GT(c.Writes, 0) << f.Disk.Paths.Client[k];
    EXPECT_GT(c.Flushes, 0) << f.Disk.Paths.Client[k];
    EXPECT_FALSE(c.Unflushed) << f.Disk.Paths.Client[k];
  }
  const std::string history =
      HistoryFile(RealFileSystem(), f.History, f.Disk.Paths.Root).Path();
  const FileCalls h = CallsTo(history);
  EXPECT_GE(h.Flushes, 3) << history;  // its start, end and deletion lines
  EXPECT_FALSE(h.Unflushed) << history;
}

// A flush or a cut that the system fails is an error naming the file and
// the system's reason, never passed over.
TEST(Durability, AFailedFlushOrCutIsAnError) {
  MergeFolder f;
  const std::string& path = f.Disk.Paths.Client[TArchive::Graphic];
  WatchSystemCalls();
  for (TSystemCall call : {TSystemCall::Flush, TSystemCall::Truncate}) {
    const std::unique_ptr<TStream> file =
        RealFileSystem().OpenFile(path, fmOpenReadWrite);
    const long code = FailNext(call, path);
    try {
      if (call == TSystemCall::Flush)
        file->Flush();
      else
        file->Truncate(file->Size() - 1);
      ADD_FAILURE() << "no error";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Detail.Path, path);
      EXPECT_EQ(e.Detail.SystemCode, code);
    }
  }
}

// A pass that fails once it has appended: each archive it cut back is
// flushed after its cut, and a cut that the system fails is reported (the
// client could not be restored), the archives above it kept consistent.
TEST(Durability, ARollbackFlushesEachCutAndReportsOneThatFails) {
  MergeFolder f;
  const UpdatePaths& p = f.Disk.Paths;
  WatchSystemCalls();
  // The graphic index's first write fails, after the graphic data was
  // written and flushed.
  FailNext(TSystemCall::Write, p.Client[TArchive::Graphicinfo]);
  {
    Updater u(RealFileSystem(), p);
    u.HistoryFolder = f.History;
    ASSERT_TRUE(u.Open());
    EXPECT_THROW(u.Merge(nullptr), EWriteError);
  }
  EXPECT_TRUE(f.Disk.Unchanged());
  const FileCalls g = CallsTo(p.Client[TArchive::Graphic]);
  EXPECT_GT(g.Truncates, 0);
  EXPECT_FALSE(g.Unflushed);

  WatchSystemCalls();
  FailNext(TSystemCall::Write, p.Client[TArchive::Graphicinfo]);
  FailNext(TSystemCall::Truncate, p.Client[TArchive::Graphic]);
  {
    Updater u(RealFileSystem(), p);
    u.HistoryFolder = f.History;
    ASSERT_TRUE(u.Open());
    try {
      u.Merge(nullptr);
      ADD_FAILURE() << "merged";
    } catch (const EUpdateError& e) {
      EXPECT_EQ(e.Id, TMsg::NotRestored);
      EXPECT_NE(WindowText(e).find(p.Client[TArchive::Graphic]),
                std::string::npos)
          << WindowText(e);
    }
  }
}

}  // namespace
