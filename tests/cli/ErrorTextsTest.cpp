// Each kind of error as the window shows it (its fixed text, unchanged)
// and as the command-line tool tells it, in English and in Chinese (the
// window's text plus what happened where).
#include <gtest/gtest.h>

#include <functional>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#endif

#include "platform/Exceptions.h"
#include "platform/StateFolder.h"
#include "tests/support/Fixture.h"
#include "tests/support/HistoryFixture.h"
#include "updater/Updater.h"
#include "updater/messages/Explain.h"
#include "updater/messages/Messages.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/text/Times.h"

namespace {

#ifdef _WIN32
// The failures are injected with the platform's own codes, since the texts expected below depend
// on how the code is understood: a full disk is told in words, not as a number.
const long kDiskFull = ERROR_DISK_FULL;
const long kDeviceError = ERROR_IO_DEVICE;
#else
const long kDiskFull = ENOSPC;
const long kDeviceError = EIO;
#endif
// The number differs between platforms, so the expected texts are put together from it. It must
// stay defined above kCases, whose initialisation reads it: globals of one source file are
// initialised in order.
const std::string kDeviceErrorCode = std::to_string(kDeviceError);

// One animation of one action of one frame showing graphic 0: 5 bytes.
FileSet OneFrame() {
  // The client has an animation index of 24 bytes (two records of 12), 500 bytes of animation
  // data, ten graphic records of 40 bytes and 700 bytes of graphic data. The offsets and sizes in
  // the expected texts follow from these numbers, so a change here changes them too.
  FileSet s = ClientOf(24, 500, 10, 700);
  s.Ainfo = Anim(0, 1, 1);
  s.A = Cat({Header(1, 2), Frame(0, 3)});
  // Graphic 0 lies at offset 0 and is 5 bytes long, which is just what G holds below.
  s.Ginfo = GraphicInfo(0, 0, 5, 4);
  s.G = Pattern(5, 5);
  return s;
}

// One row of the table: how to spoil the folder, what to call, and the three texts expected. A
// null Setup leaves the folder as OneFrame() made it, for errors that come from calling the
// Updater in the wrong order.
struct ErrorCase {
  const char* Name;
  // Raises the error on a folder holding OneFrame() changed by Setup.
  std::function<void(MemoryFileSystem&, const UpdatePaths&)> Setup;
  // Gets an Updater that has not been opened yet, so each row decides itself whether and how to
  // open it.
  std::function<void(Updater&)> Run;
  std::string Window, English, Chinese;  // {A}, {G}, ... name the paths
};

// A failed ASSERT returns from this helper only, not from the test. The test then goes on to its
// "no error" failure, so a set that does not open is still reported.
void Merge(Updater& u) {
  ASSERT_TRUE(u.Open());
  u.Merge(nullptr);
}

// Every write to the graphic data file stores half of its bytes, as on a
// full disk.
void DiskFull(MemoryFileSystem& fs, const UpdatePaths& p) {
  // The code the file system gives as the reason when a write stores fewer bytes than asked.
  fs.ShortWriteError = kDiskFull;
  fs.Hook = [&fs, p](const MemoryFileSystem::TCall& c) -> int64_t {
    // Of the 5 bytes to append, 5 / 2 = 2 are stored. The expected text still tells the 5 bytes
    // asked for and offset 700, the end of the client's file before the merge. Returning -1 lets a
    // call go its normal way.
    if (c.Op == MemoryFileSystem::TOp::Write &&
        c.Path == p.Client[TArchive::Graphic])
      return int64_t(c.Count / 2);
    return -1;
  };
}

// A pass of OneFrame() (5 bytes of graphic data to append) begun and cut
// short, by the history where the tool looks for it; the graphic data file
// then grown by `grown` bytes, and the animation index by one record when
// `animation`.
void CutPass(MemoryFileSystem& fs, const UpdatePaths& p, bool sameSet,
             size_t grown, bool animation = false) {
  // Built from the same files the test puts in the folder, so the history names the very set that
  // is about to be merged.
  SetIdentity set = IdentityOf(OneFrame());
  // Flipping one bit makes the hash differ for certain, whatever its value, so the run takes the
  // cut pass for one of another set.
  if (!sameSet) set.IndexHash ^= 1;
  // The sizes noted are those before the cut pass: 700 bytes of graphic data and 24 of animation
  // index. What the files hold beyond them is what the next run has to account for.
  PutHistory(fs, UserStateFolder(), p.Root,
             {MergeBegun(set, ClientSizesOf(OneFrame()))});
  // With `grown` 100 the file goes from 700 to 800 bytes, the sizes told in the refusal. The new
  // bytes are all 9.
  fs.Get(p.Client[TArchive::Graphic])
      .resize(fs.Get(p.Client[TArchive::Graphic]).size() + grown, 9);
  // One record is 12 bytes, so the index goes from 24 to 36 bytes.
  if (animation)
    fs.Get(p.Client[TArchive::Animeinfo])
        .resize(fs.Get(p.Client[TArchive::Animeinfo]).size() + 12);
}

// The device fails a read of the update's graphic data, or the size query
// of the client's.
void DeviceFails(MemoryFileSystem& fs, const UpdatePaths& p) {
  // Goes with the read below that returns 0 bytes: the count says that the read fell short, this
  // code says why.
  fs.ShortReadError = kDeviceError;
  fs.Hook = [p](const MemoryFileSystem::TCall& c) -> int64_t {
    if (c.Op == MemoryFileSystem::TOp::Read &&
        c.Path == p.Update[TArchive::Graphic])
      return 0;
    // A size query has no byte count that could fall short, so the hook raises the error itself.
    // It carries no offset or count, and the expected text accordingly tells just the path and the
    // reason.
    if (c.Op == MemoryFileSystem::TOp::Size &&
        c.Path == p.Client[TArchive::Graphic])
      throw EReadError(c.Path, kDeviceError);
    return -1;
  };
}

// Each row gives its name, Setup, Run, and then the window's, the English and the Chinese text.
// For the stream errors the window's text is the bare fixed one, and the other two add the file,
// the place and the reason.
const ErrorCase kCases[] = {
    {"graphic number past the update graphic index",
     [](MemoryFileSystem& fs, const UpdatePaths& p) {
       // Byte 20 of the animation data is where the frame after the header starts, with its
       // graphic number. Graphic 3 would have its record at 3 * 40 = 120, but the index holds one
       // record, 40 bytes in all.
       Put32(fs.Get(p.Update[TArchive::Anime]), 20, 3);
     },
     Merge, "Stream read error",
     "Stream read error: the update set is damaged: {A}, animation 0, "
     "action 0, frame 0, graphic 3: its record points past the end of "
     "{Ginfo}: reading 40 bytes at offset 120 goes past the end of the file "
     "(40 bytes)",
     "读取出错：更新档已损坏：{A}，动画 0，动作 0，帧 0，图档 3：其记录指向 "
     "{Ginfo} 的末尾之外：偏移 120 处的 40 字节超出了文件末尾（文件共 40 "
     "字节）"},
    {"one byte short",
     [](MemoryFileSystem& fs, const UpdatePaths& p) {
       // The one record starts at offset 0 and needs 40 bytes, so an index of 39 cannot give it
       // whole. This is the nearest miss of the bounds check.
       fs.Get(p.Update[TArchive::Graphicinfo]).resize(39);
     },
     Merge, "Stream read error",
     "Stream read error: the update set is damaged: {A}, animation 0, "
     "action 0, frame 0, graphic 0: its record points past the end of "
     "{Ginfo}: reading 40 bytes at offset 0 goes past the end of the file (39 "
     "bytes)",
     "读取出错：更新档已损坏：{A}，动画 0，动作 0，帧 0，图档 0：其记录指向 "
     "{Ginfo} 的末尾之外：偏移 0 处的 40 字节超出了文件末尾（文件共 39 字节）"},
    {"a held client archive",
     [](MemoryFileSystem& fs, const UpdatePaths& p) {
       // Stands for another program that has the file open for reading and writing, so the merge
       // cannot get it for itself.
       fs.Held[p.Client[TArchive::Anime]] = fmOpenReadWrite;
     },
     Merge, "Cannot open file {Anime}",
     "Cannot open file {Anime}: held by another program: the game, or this "
     "tool at work in another window",
     "无法打开文件 {Anime}：文件正被其他程序占用：游戏，或在另一个窗口中运行的"
     "本工具"},
    {"a full disk", DiskFull, Merge, "Stream write error",
     "Stream write error: {Graphic}: writing 5 bytes at offset 700 failed: the "
     "disk is full",
     "写入出错：{Graphic}：偏移 700 处的 5 字节未能写入：磁盘已满"},
    {"a full disk and a cut that fails",
     [](MemoryFileSystem& fs, const UpdatePaths& p) {
       DiskFull(fs, p);
       // The earlier hook is copied into the new one before it is replaced. Calling fs.Hook from
       // inside would call this same hook again without end.
       fs.Hook = [&fs, p, full = fs.Hook](const MemoryFileSystem::TCall& c) {
         // The write fails first, then the truncation meant to cut the stored bytes off again. The
         // error therefore has to tell both: why the merge failed and which archive could not be
         // restored.
         if (c.Op == MemoryFileSystem::TOp::Truncate)
           throw EWriteError(c.Path, kDiskFull);
         return full(c);
       };
     },
     Merge, "Stream write error；且无法恢复客户端文件的原状：{Graphic}",
     "Stream write error: {Graphic}: writing 5 bytes at offset 700 failed: the "
     "disk is full; and the client archives could not be restored: {Graphic}",
     "写入出错：{Graphic}：偏移 700 处的 5 字节未能写入：磁盘已满；"
     "且无法恢复客户端文件的原状：{Graphic}"},
    {"a read the device fails",
     [](MemoryFileSystem& fs, const UpdatePaths& p) {
       DeviceFails(fs, p);
       fs.Hook = [p, fails = fs.Hook](const MemoryFileSystem::TCall& c) {
         // DeviceFails also fails the size query of the client's graphic data, which comes before
         // the read. Letting size queries through is what brings the run as far as the failing
         // read; the next row keeps both and gets the size error.
         return c.Op == MemoryFileSystem::TOp::Size ? -1 : fails(c);
       };
     },
     Merge, "Stream read error",
     "Stream read error: {G}: reading 5 bytes at offset 0 failed: an I/O "
     "error of the device (system error " +
         kDeviceErrorCode + ")",
     "读取出错：{G}：偏移 0 处的 5 字节无法读取：设备读写出错（系统错误 " +
         kDeviceErrorCode + "）"},
    {"a size the device cannot tell", DeviceFails, Merge, "Stream read error",
     "Stream read error: {Graphic}: an I/O error of the device (system error " +
         kDeviceErrorCode + ")",
     "读取出错：{Graphic}：设备读写出错（系统错误 " + kDeviceErrorCode + "）"},
    {"a damaged client index",
     [](MemoryFileSystem& fs, const UpdatePaths& p) {
       Bytes& gi = fs.Get(p.Client[TArchive::Graphicinfo]);
       // Record 9 is the last of the ten, at offset 360. The error expected needs both signs of
       // damage: this wrong number, and the odd size the extra byte below makes, 401 instead of
       // 400.
       Put32(gi, 9 * 40, 8);  // record 9 numbered 8
       gi.push_back(0);
     },
     Merge,
     "客户端索引文件的大小不是 40 字节的整数倍，且最后一条完整记录已损坏，文件"
     "可能已损坏：{Graphicinfo}",
     "the size of the client index {Graphicinfo} is not a multiple of 40 bytes "
     "and its last whole record is damaged: the file may be damaged",
     "客户端索引文件的大小不是 40 字节的整数倍，且最后一条完整记录已损坏，文件"
     "可能已损坏：{Graphicinfo}"},
    // Nothing of them is what the pass writes: another program's.
    {"a cut pass left more than its set adds",
     [](MemoryFileSystem& fs, const UpdatePaths& p) {
       // The same set, but 100 bytes were added where it has 5 to append. The surplus cannot be
       // that merge's, so the run refuses instead of cutting it off.
       CutPass(fs, p, true, 100);
     },
     Merge,
     "{Local} "
     "开始的更新曾被打断，之后又有别的程序追加了数据，截去那次更新的内容会连带"
     "截去别的数据，所以没有做任何改动。请在客户端根目录运行 graphic-updater "
     "--forget 放弃那次更新，再重新更新。",
     "a merge begun 2023-11-14 22:13:20 UTC was cut short, and something else "
     "appended to the client archives after what it had written: {Graphic} is "
     "800 bytes, and only its first 700 bytes are that merge's own; nothing "
     "was changed, since cutting that merge's bytes off would cut the others "
     "too. Nothing the game reads points at that merge's bytes: run "
     "`graphic-updater --forget .` to give it up (its bytes stay, unused), "
     "then merge again (the history: {History})",
     "于 2023-11-14 22:13:20 UTC 开始的一次更新中途被打断，之后又有别的程序在它"
     "写入的内容后面追加了数据：{Graphic} 现为 800 字节，其中只有前 700 字节是"
     "那次更新写入的；截去那次更新的内容会连带截去别的数据，所以没有做任何改动"
     "。"
     "游戏读取的记录都不指向那次更新的内容：请运行 graphic-updater --forget . "
     "放弃它（它的内容留在文件中，不被使用），再重新更新（更新记录：{History}"
     "）"},
    {"a cut pass of another set",
     [](MemoryFileSystem& fs, const UpdatePaths& p) {
       // Another set, with 3 bytes of graphic data and one animation record added. The text names
       // the index, 24 bytes grown to 36, because a record there means that the other set's
       // animations may be in use already.
       CutPass(fs, p, false, 3, true);
     },
     Merge,
     "{Local} "
     "开始的更新曾被打断，它用的是另一个更新档，所以没有做任何改动。请放回"
     "那个更新档运行一次以补完它，或在客户端根目录运行 graphic-updater "
     "--forget "
     "放弃那次更新。",
     "a merge of another update set, begun 2023-11-14 22:13:20 UTC, was cut "
     "short, and the animations it appended may be in the client archives: "
     "{Animeinfo} is 36 bytes, was 24 bytes; nothing was changed. Put that "
     "update set back and run again to complete it, or run `graphic-updater "
     "--forget .` to give it up (what it appended stays in the archives) (the "
     "history: {History})",
     "于 2023-11-14 22:13:20 UTC 开始的一次更新中途被打断，它用的是另一个更新"
     "档，且它追加的动画可能已在客户端文件中：{Animeinfo} 由 24 字节变为 36 "
     "字节；"
     "没有做任何改动。请放回那个更新档再运行以补完它，或运行 graphic-updater "
     "--forget . "
     "放弃它（它追加的内容留在客户端文件中）（更新记录：{History}）"},
    {"a merge before the update set is open", nullptr,
     [](Updater& u) { u.Merge(nullptr); }, "没有打开更新档，无法更新：{Ainfo}",
     "no update set is open, cannot merge: {Ainfo}",
     "没有打开更新档，无法更新：{Ainfo}"},
    {"a check after the merge", nullptr,
     [](Updater& u) {
       // This merge must succeed: the error expected comes from the check after it, not from the
       // merge.
       Merge(u);
       u.Check();
     },
     "更新已经完成，不能再检查：.", "the merge is done, cannot check again: .",
     "更新已经完成，不能再检查：."},
    {"a second open", nullptr,
     [](Updater& u) {
       // The first open has to find the set, so that the error can come from the second one alone.
       ASSERT_TRUE(u.Open());
       u.Open();
     },
     "更新档已经打开过：{Ainfo}", "the update set was opened already: {Ainfo}",
     "更新档已经打开过：{Ainfo}"},
    {"deleting the update set before a merge", nullptr,
     [](Updater& u) {
       // Opened but not merged: deleting the set now would lose it before the client has its
       // contents.
       ASSERT_TRUE(u.Open());
       u.Finish();
     },
     "更新尚未成功完成，不能删除更新档：{Ainfo}",
     "the merge has not completed, the update set is not deleted: {Ainfo}",
     "更新尚未成功完成，不能删除更新档：{Ainfo}"},
    {"a merge after opening to check", nullptr,
     [](Updater& u) {
       // Opening to check succeeds, and the refusal comes when the merge is asked for.
       ASSERT_TRUE(u.Open(Updater::TAccess::CheckOnly));
       u.Merge(nullptr);
     },
     "文件只为检查而打开，无法更新：.",
     "the files were opened to check only, cannot merge: .",
     "文件只为检查而打开，无法更新：."},
};

// googletest finds this by its name and the type of its argument, and shows the row's name in its
// messages; without it a row would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.Name; }

// When the cut passes began, as the window says it.
const std::string kLocal = ReadableLocalChinese(kSomeTime);

// Puts the real paths, the history file and the local time in place of the names in braces. It is
// applied to the expected texts, so that the table does not depend on where these files lie on a
// machine.
std::string WithPaths(std::string text, const UpdatePaths& p,
                      const std::string& history) {
  // The closing brace is part of each name, so "{G}" does not match inside "{Graphic}" or
  // "{Ginfo}", and the order of the rows does not matter.
  const std::pair<const char*, const std::string*> names[] = {
      {"{Ainfo}", &p.UpdateIndex()},
      {"{Ginfo}", &p.Update[TArchive::Graphicinfo]},
      {"{Anime}", &p.Client[TArchive::Anime]},
      {"{Graphicinfo}", &p.Client[TArchive::Graphicinfo]},
      {"{Graphic}", &p.Client[TArchive::Graphic]},
      {"{G}", &p.Update[TArchive::Graphic]},
      {"{History}", &history},
      {"{Animeinfo}", &p.Client[TArchive::Animeinfo]},
      {"{Local}", &kLocal},
      {"{A}", &p.Update[TArchive::Anime]}};
  // Each name is replaced as often as it occurs: a text may tell {Graphic} twice, as the one about
  // the failed cut does. The search starts over at the front each time, so a value must not
  // contain its own name or the loop would not end.
  for (const auto& [name, path] : names)
    for (size_t at; (at = text.find(name)) != std::string::npos;)
      text.replace(at, std::string(name).size(), *path);
  return text;
}

class ErrorTexts : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTexts, WindowKeepsItsTextTheToolTellsMore) {
  const ErrorCase& c = GetParam();
  const UpdatePaths p;
  MemoryFileSystem fs;
  OneFrame().PutInto(fs, p);
  if (c.Setup) c.Setup(fs, p);
  Updater updater(fs);
  // The history's file is worked out from the same folder and client root the Updater uses, since
  // the refusals of a cut pass name it.
  const std::string history =
      HistoryFile(fs, updater.HistoryFolder, p.Root).Path();
  try {
    c.Run(updater);
    // Reached when the run raises nothing. FAIL leaves the test here, so a row cannot pass without
    // an error.
    FAIL() << "no error";
  } catch (const Exception& e) {
    // All three texts come from the one error caught. It is caught by reference, so it keeps its
    // real type and the details that the longer texts are made from.
    EXPECT_EQ(WindowText(e), WithPaths(c.Window, p, history));
    EXPECT_EQ(ExplainError(e, TLanguage::English),
              WithPaths(c.English, p, history));
    EXPECT_EQ(ExplainError(e, TLanguage::Chinese),
              WithPaths(c.Chinese, p, history));
  }
}

INSTANTIATE_TEST_SUITE_P(, ErrorTexts, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ErrorCase>& i) {
                           // googletest takes only letters, digits and underscores in a test's
                           // name, so "a full disk" becomes "afulldisk". Two rows whose names
                           // differ just in spaces or punctuation would clash.
                           std::string name;
                           for (const char* p = i.param.Name; *p; ++p)
                             if (isalnum((unsigned char)*p)) name += *p;
                           return name;
                         });

// A held file, a missing one, a folder: the system's reason, in the tool's
// words.
TEST(OpenErrorTexts, SayWhy) {
  const struct {
    TFileFault Fault;
    const char* English;
    const char* Chinese;
  } cases[] = {
      {TFileFault::Held,
       "Cannot open file x: held by another program: the game, or this tool "
       "at work in another window",
       "无法打开文件 "
       "x：文件正被其他程序占用：游戏，或在另一个窗口中运行的本工具"},
      {TFileFault::NotFound, "Cannot open file x: not found",
       "无法打开文件 x：找不到文件"},
      {TFileFault::NotRegular, "Cannot open file x: not a regular file",
       "无法打开文件 x：不是普通文件"},
      {TFileFault::ReadOnly, "Cannot open file x: the file is read-only",
       "无法打开文件 x：文件是只读的"},
      {TFileFault::AccessDenied, "Cannot open file x: access denied",
       "无法打开文件 x：拒绝访问"},
      {TFileFault::None, "Cannot open file x", "无法打开文件 x"},
  };
  for (const auto& c : cases) {
    const EFOpenError e("x", c.Fault);
    // The error's own message is the same for each fault; the reason is added when the error is
    // explained.
    EXPECT_EQ(e.Message, "Cannot open file x");
    EXPECT_EQ(ExplainError(e, TLanguage::English), c.English);
    EXPECT_EQ(ExplainError(e, TLanguage::Chinese), c.Chinese);
  }
  // A fault without words of its own is told by the system's number, so the user has something to
  // look up.
  EXPECT_EQ(ExplainError(EFOpenError("x", TFileFault::Other, 1234),
                         TLanguage::English),
            "Cannot open file x: system error 1234");
}

// The window's texts of the engine's errors, each from its row and values:
// short Chinese, the refusals naming only when the cut run began, in the
// user's time.
TEST(EngineErrorTexts, WindowTextOfEachError) {
  using Id = TMsg;
  const int64_t began = 1700000000;
  // The window tells the user's local time, which depends on the machine's time zone, so the
  // expected text is computed and not written out.
  const std::string L6 = ReadableLocalChinese(began);
  // Each value shows its own place in the list: A1 is value 1, the numbers 2 to 4 stand at 2 to 4,
  // H5 and F6 at 5 and 6. A text that takes the wrong value gives itself away. Where a row below
  // has nothing for a place, an empty TErrorValue keeps the later ones in position.
  const std::vector<TErrorValue> refusal = {began, "A1", 2, 3, 4, "H5", "F6"};
  const std::string cutMerge =
      L6 +
      " 开始的更新曾被打断，但客户端文件此后已有改动，无法安全地补完它，所以"
      "没有做任何改动。请在客户端根目录运行 graphic-updater --forget "
      "放弃那次更新，再重新更新。";
  // Expected for two errors, an undo out of bounds and one on another client: the window does not
  // tell them apart, since the player's way out is the same.
  const std::string cutUndo =
      L6 +
      " 开始的撤销曾被打断，但客户端文件此后已有改动，无法安全地补完它，所以"
      "没有做任何改动。请在客户端根目录运行 graphic-updater --forget "
      "放弃那次撤销。";
  const struct {
    Id Error;
    std::vector<TErrorValue> Values;
    std::string Window;
  } cases[] = {
      {Id::Text, {"as given"}, "as given"},
      {Id::Interrupted, {}, "更新被中断"},
      {Id::Internal, {}, "内部错误"},
      {Id::AddressLimit, {"G"}, "客户端数据文件已达 4 GiB，无法再写入地址：G"},
      {Id::NotRestored,
       {std::make_exception_ptr(EUpdateError("why")),
        std::vector<std::string>{"A", "B"}},
       "why；且无法恢复客户端文件的原状：A、B"},
      {Id::NotAllOpen,
       {"D", TUpdateAction::Check},
       "文件未能全部打开，无法检查：D"},
      {Id::FailedBefore,
       {"D", TUpdateAction::Merge},
       "上次更新失败，请重新启动程序后再更新：D"},
      {Id::Closed, {"D", TUpdateAction::Merge}, "文件已经关闭，无法更新：D"},
      {Id::NoHistoryFolder,
       {},
       "系统没有给出保存更新记录的文件夹（可用环境变量 "
       "GRAPHIC_UPDATER_HISTORY 指定一个完整路径）"},
      {Id::CutMergeShrunk, refusal, cutMerge},
      {Id::CutMergeOtherClient, refusal,
       L6 +
           " 开始的更新曾被打断，但现在的客户端文件已不是当时的那些，无法安全地"
           "补完它，所以没有做任何改动。请放回原来的客户端文件，或在客户端根目"
           "录"
           "运行 graphic-updater --forget 放弃那次更新，再重新更新。"},
      {Id::CutMergeOtherSet, refusal,
       L6 + " 开始的更新曾被打断，它用的是另一个更新档，所以没有做任何改动。请"
            "放回"
            "那个更新档运行一次以补完它，或在客户端根目录运行 graphic-updater "
            "--forget 放弃那次更新。"},
      {Id::CutUndoOutOfBounds, refusal, cutUndo},
      {Id::CutUndoOtherClient, refusal, cutUndo},
      {Id::NothingToUndo,
       {began, TErrorValue(), TErrorValue(), TErrorValue(), TErrorValue(), "H",
        "D"},
       "没有可以撤销的更新：客户端文件夹 D 的更新记录中，没有尚未撤销的更新。"},
      {Id::UndoAfterCutMerge, refusal,
       L6 +
           " 开始的更新曾被打断，尚未补完。请放回它的更新档运行一次以补完它，或"
           "运行 graphic-updater --forget 放弃它，再撤销。"},
      {Id::UndoMovedOn, refusal,
       "无法撤销 " + L6 + " 开始的更新：客户端文件此后已有改动。"},
      {Id::UndoOtherClient, refusal,
       "无法撤销 " + L6 +
           " 开始的更新：现在的客户端文件已不是那次更新时的那些。"},
      {Id::HistoryUnwritable,
       {"H", std::make_exception_ptr(EReadError())},
       "更新记录无法写入，而其中记有一次未完成的更新或撤销；为免重复更新，没有"
       "做任何改动。请让更新记录可以写入后再运行。"},
      {Id::HistoryUnreadable,
       {"H", std::make_exception_ptr(EReadError())},
       "更新记录无法读取；为免漏掉其中可能记有的未完成的更新而重复更新，没有做"
       "任何改动。请让当前用户可以读写更新记录后再运行。"},
      {Id::HistoryHeld,
       {"H", std::make_exception_ptr(EReadError())},
       "更新记录正被另一个程序占用；为免这次更新没有记录，没有做任何改动。请"
       "关闭本程序的其他窗口后再运行。"},
      {Id::HistoryNoteUnwritable,
       {"H", std::make_exception_ptr(EReadError())},
       "更新记录无法写入，这次更新没有继续。请腾出磁盘空间后再运行。"},
  };
  // The error's number is printed with a failure, because the texts alone may not tell which row
  // it was.
  for (const auto& c : cases)
    EXPECT_EQ(WindowText(EUpdateError(c.Error, c.Values)), c.Window)
        << int(c.Error);
  // The command line tells the sizes of a refusal as byte counts.
  EXPECT_EQ(
      ExplainError(EUpdateError(Id::UndoMovedOn, refusal), TLanguage::English),
      "cannot undo the merge begun 2023-11-14 22:13:20 UTC: the client "
      "archives have changed "
      "since: A1 is 2 bytes, the merge left it at 3 bytes");
}

// Every message says all of its arguments in both languages.
TEST(Messages, BothLanguagesTakeTheSameArguments) {
  // Goes through the messages by number up to kCount, so a new one is covered without a change
  // here.
  for (int m = 0; m < int(TMsg::kCount); ++m) {
    for (int k = 0; k < 10; ++k) {
      // The closing bracket keeps one argument from being found inside another. The text must
      // match the entry of the list below exactly, or the search would find nothing in either
      // language and the test would pass for no reason.
      const std::string arg = "<argument " + std::to_string(k) + ">";
      std::initializer_list<std::string> args = {
          "<argument 0>", "<argument 1>", "<argument 2>", "<argument 3>",
          "<argument 4>", "<argument 5>", "<argument 6>", "<argument 7>",
          "<argument 8>", "<argument 9>"};
      const bool english =
          Say(TLanguage::English, TMsg(m), args).find(arg) != std::string::npos;
      const bool chinese =
          Say(TLanguage::Chinese, TMsg(m), args).find(arg) != std::string::npos;
      // An argument that neither language tells is fine, as most messages take fewer than ten.
      // Just one told in a single language is a failure.
      EXPECT_EQ(english, chinese) << "message " << m << ", argument " << k;
    }
  }
}

// A row that declares the kinds of its values declares one for each value
// its texts tell, in every language and in the window: a value past them
// would be told as bare text (a size without its unit, a moment in
// seconds).
TEST(Messages, DeclaredKindsCoverEveryValueTold) {
  std::vector<std::string> args;
  for (int k = 0; k < 10; ++k) args.push_back("<" + std::to_string(k) + ">");
  for (int m = 0; m < int(TMsg::kCount); ++m) {
    const size_t declared = KindsOf(TMsg(m)).Count;
    if (declared == 0) continue;  // every value text
    // The three texts are joined so that one search covers both languages and the window.
    const std::string texts = Say(TLanguage::English, TMsg(m), args) +
                              Say(TLanguage::Chinese, TMsg(m), args) +
                              SayInWindow(TMsg(m), args);
    // Starts at the first value without a declared kind: with 2 declared, <2> to <9> must not
    // appear. Declaring more kinds than the texts tell is not a failure here.
    for (size_t k = declared; k < args.size(); ++k)
      EXPECT_EQ(texts.find(args[k]), std::string::npos)
          << "message " << m << " tells value " << k << " of " << declared;
  }
}

// Each value is told as its row's kind says, on the command line and in
// the window: the same number a size, a moment, a plain number.
TEST(Messages, ValuesToldByTheirRowsKinds) {
  const int64_t began = 1700000000;  // 2023-11-14 22:13:20 UTC
  const EUpdateError refusal(TMsg::UndoMovedOn,
                             {began, "A", 1, 1, 1, "H", "D"});
  // The command line gives the moment in UTC, the same on every machine, and the two sizes with
  // their unit. The window, below, gives local time and leaves the sizes out.
  EXPECT_EQ(ExplainError(refusal, TLanguage::Chinese),
            "无法撤销于 2023-11-14 22:13:20 UTC 开始的更新：客户端文件此后已有"
            "改动：A 现为 1 字节，那次更新完成时为 1 字节");
  EXPECT_EQ(WindowText(refusal), "无法撤销 " + ReadableLocalChinese(began) +
                                     " 开始的更新：客户端文件此后已有改动。");
  const EUpdateError index(TMsg::DamagedIndex, {"I", 40});
  EXPECT_NE(ExplainError(index, TLanguage::English)
                .find("is not a multiple of 40 bytes"),
            std::string::npos);
  // The error behind: explained in the language on the command line, its
  // own message in the window.
  ErrorDetail full("/h/x.log");
  // Just the path and the fault are set, with no offset or count, so the explanation expected
  // below goes straight from the path to "the disk is full".
  full.Fault = TFileFault::DiskFull;
  const EUpdateError history(
      TMsg::HistoryHeld,
      {"/h/x.log", std::make_exception_ptr(EWriteError(full))});
  EXPECT_NE(ExplainError(history, TLanguage::English)
                .find("(Stream write error: /h/x.log: the disk is full)"),
            std::string::npos);
  EXPECT_TRUE(history.Cause());
  // The window tells the cause by its own message, "Stream write error", without the path or the
  // full disk, and joins the list of files with the Chinese enumeration comma.
  const EUpdateError notRestored(TMsg::NotRestored,
                                 {std::make_exception_ptr(EWriteError(full)),
                                  std::vector<std::string>{"A", "B"}});
  EXPECT_EQ(WindowText(notRestored),
            "Stream write error；且无法恢复客户端文件的原状：A、B");
}

}  // namespace
