// The Chinese lines the window adds under an error: for each cause a
// player meets, the file it names and what to do; the rolled-back note
// only where the merge was undone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "shell/WindowAdvice.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ZipWriter.h"
#include "updater/messages/UpdateErrors.h"

namespace {

// One set of paths serves the errors raised, the facts and the expected texts, so a file name in
// the advice can be matched letter for letter.
const UpdatePaths kPaths;

// One row of the table. Raise has to throw something derived from std::exception: a plain return
// is reported as a failure, and any other type would pass through AdviceFor uncaught.
struct Case {
  const char* Name;
  std::function<void()> Raise;
  // Handed to the advice as a fact of its own, so a row can pair an error with either outcome of
  // the merge.
  bool RolledBack;
  std::vector<std::string> Wanted;  // each found in the advice
  std::vector<std::string> Unwanted;
};

// The advice is built inside the catch block and from a reference, so the error is still alive and
// keeps its real type, which tells one cause from another.
std::string AdviceFor(const Case& c) {
  WindowAdviceFacts facts;
  facts.Paths = kPaths;
  facts.RolledBack = c.RolledBack;
  // 3145729 bytes, one more than 3 MB. The full-disk row expects 3.1 MB, so a size rounded down or
  // to the nearest tenth, 3.0 MB, would fail there.
  facts.SetBytes = 3 * 1048576 + 1;
  facts.Drive = "D:";
  try {
    c.Raise();
  } catch (const std::exception& error) {
    return WindowAdvice(error, facts);
  }
  ADD_FAILURE() << c.Name << ": nothing raised";
  return std::string();
}

const char kRolledBack[] = "已全部撤销";

TEST(WindowAdvice, EachCauseNamesItsFileAndWhatToDo) {
  const Case cases[] = {
      {"an update file missing",
       [] {
         throw EFOpenError(kPaths.Update[TArchive::Graphic],
                           TFileFault::NotFound);
       },
       false,
       {"找不到更新档文件 " + kPaths.Update[TArchive::Graphic], "四个文件",
        "客户端根目录"},
       {kRolledBack}},
      {"the client archives missing: not the client root",
       [] {
         // The same fault as in the row before, but on a client file: the side the path belongs to
         // has to change the advice.
         throw EFOpenError(kPaths.Client[TArchive::Animeinfo],
                           TFileFault::NotFound);
       },
       false,
       {"找不到客户端文件 " + kPaths.Client[TArchive::Animeinfo],
        "含 BIN 文件夹"},
       {}},
      {"an archive held by the game",
       [] {
         throw EFOpenError(kPaths.Client[TArchive::Graphic], TFileFault::Held);
       },
       false,
       {kPaths.Client[TArchive::Graphic] + " 正被其他程序占用", "关闭游戏"},
       {}},
      {"a read-only client",
       [] {
         throw EFOpenError(kPaths.Client[TArchive::Anime],
                           TFileFault::ReadOnly);
       },
       false,
       {kPaths.Client[TArchive::Anime] + " 是只读文件", "“属性”",
        "取消勾选“只读”"},
       {}},
      {"access denied: a user's rights, not the file's attribute",
       [] {
         // The same file as in the read-only row with another fault, so the two remedies cannot be
         // mixed up.
         throw EFOpenError(kPaths.Client[TArchive::Anime],
                           TFileFault::AccessDenied);
       },
       false,
       {"无法写入 " + kPaths.Client[TArchive::Anime], "没有写入",
        "以管理员身份运行", "Program Files"},
       {}},
      {"a full disk, rolled back",
       [] {
         // The error carries only the path and the fault; the drive and the size in the expected
         // text come from the facts.
         throw EWriteError(ErrorDetail(kPaths.Client[TArchive::Graphic],
                                       TFileFault::DiskFull, 28));
       },
       true,
       {kPaths.Client[TArchive::Graphic] + " 所在的磁盘已满",
        "在 D: 上腾出至少 3.1 MB", kRolledBack},
       {}},
      {"a damaged set, rolled back",
       [] {
         // The failed read is in the graphic data, while the wrapping error names the index whose
         // record led there. One sentence has to name both files.
         EReadError read(
             ErrorDetail(kPaths.Update[TArchive::Graphic], 100, 50));
         throw EUpdateSetError(read, UpdateRecordPlace{},
                               kPaths.Update[TArchive::Graphicinfo]);
       },
       true,
       {"更新档已损坏：" + kPaths.Update[TArchive::Graphicinfo] +
            " 中的记录指向 " + kPaths.Update[TArchive::Graphic],
        "重新下载", kRolledBack},
       {}},
      {"a read that failed",
       [] {
         throw EReadError(ErrorDetail(kPaths.Update[TArchive::Anime], 0, 10));
       },
       true,
       {"读取 " + kPaths.Update[TArchive::Anime] + " 出错", kRolledBack},
       {}},
      {"the roll-back itself failed: no claim that it was undone",
       [] {
         // RolledBack is true in this row and the note is still unwanted: the error has to
         // outweigh the fact.
         throw EUpdateError(
             TMsg::NotRestored,
             {"Stream write error", kPaths.Client[TArchive::Graphic]});
       },
       true,
       {"未能全部恢复"},
       {kRolledBack}},
      {"the tool's own errors say it themselves",
       [] { throw EUpdateError(TMsg::NotAllOpen, {"."}); },
       false,
       {},
       {"\n"}},
  };
  // The expectations do not stop the test, so one run reports each row that fails. The last row
  // wants nothing and only forbids a line break, so empty advice passes it.
  for (const Case& c : cases) {
    const std::string advice = AdviceFor(c);
    for (const std::string& w : c.Wanted)
      EXPECT_NE(advice.find(w), std::string::npos)
          << c.Name << ": wanted " << w << " in " << advice;
    for (const std::string& u : c.Unwanted)
      EXPECT_EQ(advice.find(u), std::string::npos)
          << c.Name << ": unwanted " << u << " in " << advice;
  }
}

// A zip of the given entries, each a few bytes.
Bytes ZipOf(const std::vector<std::string>& names) {
  std::vector<ZipSpecEntry> entries;
  for (const std::string& name : names) {
    ZipSpecEntry e;
    e.Name = name;
    // The same three bytes in each entry, so only the names can tell a zip with a set from the
    // others.
    e.Data = Bytes{1, 2, 3};
    entries.push_back(e);
  }
  return MakeZip(entries);
}

TEST(WindowAdvice, NoUpdateSetTellsOfAZipAndOfAFolderThatIsNoClientRoot) {
  MemoryFileSystem fs;
  const std::string here = kPaths.Root + kPathDelimiter;
  // The zips a player keeps beside the client: this program's own, a
  // damaged download; only the one that holds a set is named.
  fs.Put(here + "Graphic Updater.zip",
         ZipOf({"graphic-updater.exe", "说明.txt"}));
  fs.Put(here + "Broken.zip", Bytes{1});
  // The extension in capitals and the entries inside a folder must not keep the set from being
  // found.
  fs.Put(here + "Update 2024.ZIP",
         ZipOf({"set/Ainfo.bin", "set/A.bin", "set/Ginfo.bin", "set/G.bin"}));
  std::string advice = NoUpdateSetAdvice(Engine(fs, kPaths.Root).Nearby());
  EXPECT_NE(advice.find("压缩包 Update 2024.ZIP"), std::string::npos) << advice;
  EXPECT_EQ(advice.find("Graphic Updater.zip"), std::string::npos) << advice;
  EXPECT_EQ(advice.find("Broken.zip"), std::string::npos) << advice;
  EXPECT_NE(advice.find("没有 BIN"), std::string::npos) << advice;
  fs.Files.erase(here + "Graphic Updater.zip");
  fs.Files.erase(here + "Broken.zip");
  // An empty client archive is enough to end the advice about the client root. With the last zip
  // gone too, the result has to be an empty string.
  fs.Put(kPaths.Client[TArchive::Animeinfo], Bytes{});
  fs.Files.erase(here + "Update 2024.ZIP");
  EXPECT_EQ(NoUpdateSetAdvice(Engine(fs, kPaths.Root).Nearby()), "");
  // Extracted into a folder of its own: named. A folder of other files
  // is not.
  fs.Put(here + "extras" + kPathDelimiter + "readme.txt", Bytes{1});
  EXPECT_EQ(NoUpdateSetAdvice(Engine(fs, kPaths.Root).Nearby()), "");
  // One index file, its name in capitals, is enough for the folder to be named; the other three
  // are not there.
  fs.Put(here + "新更新" + kPathDelimiter + "AINFO.BIN", Bytes{1});
  advice = NoUpdateSetAdvice(Engine(fs, kPaths.Root).Nearby());
  EXPECT_NE(advice.find("更新档在子文件夹 新更新 中"), std::string::npos)
      << advice;
}

// Sizes are rounded up, so the space asked for is not too small: 1 byte gives 1 KB, and 1048577
// bytes, one over 1 MB, give 1.1 MB.
TEST(WindowAdvice, SizesReadable) {
  EXPECT_EQ(ReadableSize(1), "1 KB");
  EXPECT_EQ(ReadableSize(1048576), "1.0 MB");
  EXPECT_EQ(ReadableSize(1048577), "1.1 MB");
  EXPECT_EQ(DriveOf("C:\\Games\\Client"), "C:");
  // A path without a drive letter comes back whole.
  EXPECT_EQ(DriveOf("/home/player/client"), "/home/player/client");
}

}  // namespace
