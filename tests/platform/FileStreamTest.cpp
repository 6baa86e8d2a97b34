// The real file layer of this system (POSIX here, Win32 under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/UserLanguage.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"

namespace {

class FileStreamTest : public testing::Test {
 protected:
  TempDir dir;
};

TEST_F(FileStreamTest, NeverCreatesAFile) {
  const std::string path = dir / "missing.bin";
  for (TFileMode mode : {fmOpenRead, fmOpenReadWrite}) {
    try {
      TFileStream stream(path, mode);
      ADD_FAILURE() << "opened a missing file";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message, "Cannot open file " + path);
      EXPECT_EQ(e.Detail.Fault, TFileFault::NotFound);
    }
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(path)));
  }
  EXPECT_FALSE(RealFileSystem().FileExists(path));
  EXPECT_THROW(RealFileSystem().FileSizeByName(path), EFOpenError);
  EXPECT_THROW(RealFileSystem().RemoveFile(path), EWriteError);
}

TEST_F(FileStreamTest, AFolderIsNoFile) {
  std::filesystem::create_directory(dir.Path() / "sub");
  EXPECT_FALSE(RealFileSystem().FileExists(dir / "sub"));
  EXPECT_TRUE(RealFileSystem().FolderExists(dir / "sub"));
  EXPECT_FALSE(RealFileSystem().FolderExists(dir / "none"));
  for (TFileMode mode : {fmOpenRead, fmOpenReadWrite}) {
    try {
      TFileStream(dir / "sub", mode);
      ADD_FAILURE() << "opened a folder";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Detail.Fault, TFileFault::NotRegular);
    }
  }
  WriteBytes(dir / "file", Bytes{1});
  EXPECT_FALSE(RealFileSystem().FolderExists(dir / "file"));
}

TEST_F(FileStreamTest, OpenIsExclusiveWhileTheFileIsHeld) {
  const std::string path = dir / "held.bin";
  WriteBytes(path, Bytes(10, 1));
  struct {
    TFileMode First, Second;
  } cases[] = {{fmOpenRead, fmOpenRead},
               {fmOpenRead, fmOpenReadWrite},
               {fmOpenReadWrite, fmOpenRead},
               // A look beside a merge, and a merge beside a look.
               {fmOpenReadWrite, fmOpenReadShared},
               {fmOpenRead, fmOpenReadShared},
               {fmOpenReadShared, fmOpenReadWrite}};
  for (const auto& c : cases) {
    {
      TFileStream first(path, c.First);
      try {
        TFileStream(path, c.Second);
        ADD_FAILURE() << "opened a held file";
      } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message, "Cannot open file " + path);
        EXPECT_EQ(e.Detail.Fault, TFileFault::Held);
      }
    }
    TFileStream again(path, c.Second);  // released by the destructor
  }
}

// The commands that only look read beside each other.
TEST_F(FileStreamTest, SharedReadersShareTheFile) {
  const std::string path = dir / "shared.bin";
  WriteBytes(path, Bytes(10, 1));
  TFileStream first(path, fmOpenReadShared);
  TFileStream second(path, fmOpenReadShared);
  uint8_t b[10];
  second.ReadBuffer(b, sizeof b);
  EXPECT_EQ(b[9], 1);
  EXPECT_THROW(second.WriteBuffer(b, 1), EWriteError);  // read only
}

#ifndef _WIN32
// A FIFO's open waits for a writer, a device's reads may never end: both are
// refused at once. Should the open block after all, the alarm ends the
// program rather than leave the run hanging.
TEST_F(FileStreamTest, AFifoIsRefusedWithoutWaiting) {
  const std::string path = dir / "A.bin";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ::alarm(60);
  for (TFileMode mode : {fmOpenRead, fmOpenReadWrite}) {
    try {
      TFileStream stream(path, mode);
      ADD_FAILURE() << "opened a FIFO in mode " << mode;
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Message, "Cannot open file " + path);
    }
  }
  try {
    RealFileSystem().FileSizeByName(path);
    ADD_FAILURE() << "took the size of a FIFO";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, "Cannot open file " + path);
  }
  EXPECT_THROW(RealFileSystem().FileSizeByName("/dev/zero"), EFOpenError);
  EXPECT_THROW(TFileStream("/dev/zero", fmOpenRead), EFOpenError);
  ::alarm(0);
}
#endif

#ifdef __linux__
// Another opener may reach a file just before its holder deletes it and
// take the lock once the holder is gone: the file it holds then has no
// name left, and must be refused. /proc/self/fd reopens such a file.
TEST_F(FileStreamTest, AFileWithNoNameLeftIsRefused) {
  const std::string path = dir / "Ainfo.bin";
  WriteBytes(path, Bytes(12, 1));
  const int early = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(early, 0);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  const std::string reopened = "/proc/self/fd/" + std::to_string(early);
  for (TFileMode mode : {fmOpenRead, fmOpenReadWrite})
    EXPECT_THROW(TFileStream(reopened, mode), EFOpenError) << mode;
  ::close(early);
}
#endif

// The holder of a file opened for reading may delete it (the tool deletes
// the update set before letting go of it): no one can open it any more,
// while the holder still reads all of it. The in-memory file system of the
// tests must behave the same.
TEST_F(FileStreamTest, AFileHeldForReadingCanBeDeletedByItsHolder) {
  MemoryFileSystem memory;
  struct {
    const char* Name;
    TFileSystem& Fs;
  } systems[] = {{"real", RealFileSystem()}, {"memory", memory}};
  const Bytes bytes{1, 2, 3, 4, 5};
  const std::string path = dir / "G.bin";
  WriteBytes(path, bytes);
  memory.Put(path, bytes);
  for (const auto& s : systems) {
    auto held = s.Fs.OpenFile(path, fmOpenRead);
    EXPECT_NO_THROW(s.Fs.RemoveFile(path)) << s.Name;
    for (TFileMode mode : {fmOpenRead, fmOpenReadWrite})
      EXPECT_THROW(s.Fs.OpenFile(path, mode), EFOpenError) << s.Name;
    EXPECT_THROW(s.Fs.FileSizeByName(path), EFOpenError) << s.Name;
    Bytes read(bytes.size());
    held->ReadBuffer(read.data(), read.size());
    EXPECT_EQ(read, bytes) << s.Name;
    held.reset();
    EXPECT_FALSE(s.Fs.FileExists(path)) << s.Name;
  }
  EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(path)));
  EXPECT_FALSE(memory.Has(path));
}

// Files and folders listed apart, by the real file system and the fake
// alike; "." and ".." are no folder of it.
TEST_F(FileStreamTest, FilesAndFoldersListedApart) {
  std::filesystem::create_directory(PathFromUtf8(dir / "更新"));
  std::ofstream(PathFromUtf8(dir / "更新/Ainfo.bin")) << "x";
  std::ofstream(PathFromUtf8(dir / "a.zip")) << "x";
  const std::string root = Utf8Of(dir.Path());
  EXPECT_EQ(RealFileSystem().ListFolders(root),
            std::vector<std::string>{"更新"});
  EXPECT_EQ(RealFileSystem().ListFiles(root),
            std::vector<std::string>{"a.zip"});
  MemoryFileSystem memory;
  memory.Put("./更新/Ainfo.bin", Bytes{1});
  memory.Put("./a.zip", Bytes{1});
  EXPECT_EQ(memory.ListFolders("."), std::vector<std::string>{"更新"});
  EXPECT_EQ(memory.ListFiles("."), std::vector<std::string>{"a.zip"});
}

// Deleted but still held, a file no longer exists for FileExists in the
// in-memory file system; one held for writing cannot be deleted.
TEST(MemoryFileSystemTest, DeletePendingAndHeldForWriting) {
  MemoryFileSystem fs;
  fs.Put("r", Bytes(3, 1));
  fs.Put("w", Bytes(3, 2));
  auto reader = fs.OpenFile("r", fmOpenRead);
  auto writer = fs.OpenFile("w", fmOpenReadWrite);
  EXPECT_NO_THROW(fs.RemoveFile("r"));
  EXPECT_FALSE(fs.FileExists("r"));
  EXPECT_TRUE(fs.Has("r"));
  EXPECT_THROW(fs.RemoveFile("w"), EWriteError);
  EXPECT_TRUE(fs.FileExists("w"));
  reader.reset();
  writer.reset();
  EXPECT_FALSE(fs.Has("r"));
  EXPECT_NO_THROW(fs.RemoveFile("w"));
  EXPECT_FALSE(fs.Has("w"));
}

TEST_F(FileStreamTest, ReadOnlyFileCannotBeOpenedForWriting) {
  const std::string path = dir / "ro.bin";
  WriteBytes(path, Bytes(10, 1));
  std::filesystem::permissions(PathFromUtf8(path),
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  { TFileStream reader(path, fmOpenRead); }
  // Refused even where the system would let a privileged user write.
  try {
    TFileStream(path, fmOpenReadWrite);
    ADD_FAILURE() << "opened a read-only file for writing";
  } catch (const EFOpenError& e) {
#ifndef _WIN32
    if (::geteuid() != 0) {
      EXPECT_EQ(e.Detail.Fault, TFileFault::AccessDenied);
      return;
    }
#endif
    EXPECT_EQ(e.Detail.Fault, TFileFault::ReadOnly);
  }
}

TEST_F(FileStreamTest, ErrorsNameTheFileAndTheBytes) {
  const std::string path = dir / "data.bin";
  WriteBytes(path, Bytes{1, 2, 3});
  TFileStream f(path, fmOpenRead);
  uint8_t b[8];
  f.SetPosition(2);
  try {
    f.ReadBuffer(b, 4);
    ADD_FAILURE() << "read past the end";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message, "Stream read error");
    EXPECT_EQ(e.Detail.Path, path);
    EXPECT_EQ(e.Detail.Offset, 2);
    EXPECT_EQ(e.Detail.Length, 4);
    // The end of the file: the system refused nothing.
    EXPECT_EQ(e.Detail.SystemCode, 0);
    EXPECT_EQ(e.Detail.Fault, TFileFault::None);
  }
  f.SetPosition(0);
  try {
    f.WriteBuffer("xy", 2);  // opened for reading
    ADD_FAILURE() << "wrote to a file opened for reading";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message, "Stream write error");
    EXPECT_EQ(e.Detail.Path, path);
    EXPECT_EQ(e.Detail.Offset, 0);
    EXPECT_EQ(e.Detail.Length, 2);
    EXPECT_NE(e.Detail.SystemCode, 0);
  }
}

// A size or a read the system refuses is an error with the file's path and
// the system's code, never a size of 0 or an end of the file: writers append
// at the size, rollbacks cut back to it. A handle the system does not know
// makes every call fail, on any system.
TEST_F(FileStreamTest, ARefusedSizeOrReadCarriesTheSystemsCode) {
#ifdef _WIN32
  const intptr_t unknown = 0;
  const long kUnknownHandle = ERROR_INVALID_HANDLE;
#else
  const intptr_t unknown = -1;
  const long kUnknownHandle = EBADF;
#endif
  const std::string path = dir / "data.bin";
  WriteBytes(path, Bytes(8, 7));
  {
    TFileStream f(path, fmOpenReadWrite);
    const intptr_t own = f.SwapHandle(unknown);
    const auto expect = [&](const Exception& e, const char* call) {
      EXPECT_EQ(e.Detail.Path, path) << call;
      EXPECT_EQ(e.Detail.SystemCode, kUnknownHandle) << call;
      EXPECT_EQ(e.Detail.Fault, FileFaultOf(kUnknownHandle)) << call;
    };
    try {
      ADD_FAILURE() << "a size of " << f.Size();
    } catch (const EReadError& e) {
      expect(e, "size");
    }
    uint8_t b[4];
    f.SetPosition(2);
    try {
      f.ReadBuffer(b, sizeof b);
      ADD_FAILURE() << "read from an unknown handle";
    } catch (const EReadError& e) {
      expect(e, "read");
      EXPECT_EQ(e.Detail.Offset, 2);
      EXPECT_EQ(e.Detail.Length, 4);
    }
    try {
      f.WriteBuffer(b, sizeof b);
      ADD_FAILURE() << "wrote to an unknown handle";
    } catch (const EWriteError& e) {
      expect(e, "write");
    }
    // A mapping needs the size, a fingerprint the identity.
    EXPECT_THROW(f.Map(), EReadError);
    EXPECT_THROW(f.Identity(), EReadError);
    f.SwapHandle(own);
    EXPECT_EQ(f.Size(), 8);
  }
  EXPECT_EQ(ReadBytes(path), Bytes(8, 7));
}

#ifndef _WIN32
// A read the system refuses for a reason it names: the fault is the
// system's, in the tool's terms. (A folder's descriptor in the place of the
// file's: the size of a folder can be taken, a read of it is refused.)
TEST_F(FileStreamTest, ARefusedReadSaysWhy) {
  const std::string path = dir / "data.bin";
  WriteBytes(path, Bytes(8, 7));
  const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  TFileStream f(path, fmOpenRead);
  const intptr_t own = f.SwapHandle(folder);
  uint8_t b[4];
  try {
    f.ReadBuffer(b, sizeof b);
    ADD_FAILURE() << "read a folder";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Detail.Path, path);
    EXPECT_EQ(e.Detail.SystemCode, EISDIR);
    EXPECT_EQ(e.Detail.Fault, TFileFault::NotRegular);
  }
  ::close(int(f.SwapHandle(own)));
}

// Whether a file is read-only: false when it is missing, an error when the
// system cannot tell (here, a name longer than any the system takes).
TEST_F(FileStreamTest, ReadOnlyIsAskedNotGuessed) {
  EXPECT_FALSE(RealFileSystem().IsReadOnly(dir / "missing.bin"));
  EXPECT_FALSE(RealFileSystem().IsReadOnly(dir / "missing/a.bin"));
  const std::string tooLong = dir / std::string(4096, 'x');
  try {
    RealFileSystem().IsReadOnly(tooLong);
    ADD_FAILURE() << "told a name the system refuses";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Detail.SystemCode, ENAMETOOLONG);
  }
}
#endif

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
TEST(UserLanguage, LocaleVariablesInTheirOrder) {
  const struct {
    const char *All, *Messages, *Lang;
    bool Chinese;
  } cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", true},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "zh_CN.UTF-8", false},
      {"", nullptr, "zh_TW.UTF-8", true},
      {nullptr, "zh_CN.GB18030", "en_US.UTF-8", true},
      {"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", false},
      {nullptr, "", "zh", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocaleIsChinese(c.All, c.Messages, c.Lang), c.Chinese)
        << (c.All ? c.All : "-") << " " << (c.Messages ? c.Messages : "-")
        << " " << (c.Lang ? c.Lang : "-");
}

TEST_F(FileStreamTest, ExactReadsAndCheckedWrites) {
  const std::string path = dir / "data.bin";
  WriteBytes(path, Bytes{1, 2, 3, 4, 5});
  {
    TFileStream f(path, fmOpenReadWrite);
    uint8_t b[8] = {};
    f.SetPosition(1);
    f.ReadBuffer(b, 4);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(b[3], 5);
    EXPECT_EQ(f.Position(), 5);
    f.ReadBuffer(b, 0);  // nothing to read never fails
    f.SetPosition(3);
    EXPECT_THROW(f.ReadBuffer(b, 3), EReadError);
    f.SetPosition(-1);
    EXPECT_THROW(f.ReadBuffer(b, 1), EReadError);

    f.SetPosition(5);
    f.WriteBuffer("xyz", 3);
    EXPECT_EQ(f.Size(), 8);
    f.Flush();
    f.Truncate(6);
    EXPECT_EQ(f.Size(), 6);
  }  // released, so that the file can be read back
  EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3, 4, 5, 'x'}));
}

// Offsets past 2 GiB (negative in a 32-bit signed offset) and past 4 GiB
// (wrapped in a 32-bit one): each byte lands where it was put, not at a low
// alias, and sizes are read whole.
TEST_F(FileStreamTest, SizesAndPositionsBeyondFourGiB) {
  const int64_t k2GiB = int64_t(1) << 31, k4GiB = int64_t(1) << 32;
  const std::string path = dir / "big.bin";
  WriteBytes(path, Bytes(16, 0));
  std::error_code error;
  std::filesystem::resize_file(PathFromUtf8(path), k4GiB + 10, error);
  if (error) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(RealFileSystem().FileSizeByName(path), k4GiB + 10);
  TFileStream f(path, fmOpenReadWrite);
  EXPECT_EQ(f.Size(), k4GiB + 10);
  f.SetPosition(f.Size());
  f.WriteBuffer("ab", 2);
  f.SetPosition(k2GiB + 3);
  f.WriteBuffer("c", 1);
  EXPECT_EQ(f.Size(), k4GiB + 12);
  const struct {
    int64_t At;
    uint8_t Want;
  } reads[] = {{k4GiB + 10, 'a'}, {k4GiB + 11, 'b'}, {k2GiB + 3, 'c'},
               {10, 0},           {11, 0},           {3, 0}};
  for (const auto& r : reads) {
    uint8_t b = 0xff;
    f.SetPosition(r.At);
    f.ReadBuffer(&b, 1);
    EXPECT_EQ(b, r.Want) << "at " << r.At;
  }
  // A cut whose size needs more than 32 bits keeps its upper half.
  f.Truncate(k4GiB + 11);
  EXPECT_EQ(f.Size(), k4GiB + 11);
}

TEST_F(FileStreamTest, PathsOutsideTheSystemCodePage) {
  const std::string path = dir / "更新 档/Ainfo.bin";
  WriteBytes(path, Bytes{7, 8});
  EXPECT_TRUE(RealFileSystem().FileExists(path));
  EXPECT_EQ(RealFileSystem().FileSizeByName(path), 2);
  {
    TFileStream f(path, fmOpenRead);
    EXPECT_EQ(f.Size(), 2);
  }
  EXPECT_NO_THROW(RealFileSystem().RemoveFile(path));
  EXPECT_FALSE(RealFileSystem().FileExists(path));
}

// The tool's own files (the merge history) are created, in a folder that
// must exist, and opened unshared like any other; an existing one is kept
// as it is. The in-memory file system behaves the same.
TEST_F(FileStreamTest, CreatesItsOwnFileOnlyWhenAskedAndOnlyInAFolder) {
  MemoryFileSystem memory;
  memory.Folders.insert(Utf8Of(dir.Path()));
  struct {
    const char* Name;
    TFileSystem& Fs;
  } systems[] = {{"real", RealFileSystem()}, {"memory", memory}};
  for (const auto& s : systems) {
    const std::string path = dir / (std::string(s.Name) + ".log");
    {
      auto created = s.Fs.OpenFile(path, fmOpenOrCreate);
      EXPECT_EQ(created->Size(), 0) << s.Name;
      created->WriteBuffer("abc", 3);
      created->Flush();
      EXPECT_THROW(s.Fs.OpenFile(path, fmOpenRead), EFOpenError) << s.Name;
    }
    {
      auto again = s.Fs.OpenFile(path, fmOpenOrCreate);
      EXPECT_EQ(again->Size(), 3) << s.Name;  // kept, not emptied
    }
    const std::string nowhere = dir / "missing/x.log";
    try {
      s.Fs.OpenFile(nowhere, fmOpenOrCreate);
      ADD_FAILURE() << s.Name << ": created a file in a missing folder";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(e.Detail.Fault, TFileFault::NotFound) << s.Name;
    }
    EXPECT_FALSE(s.Fs.FolderExists(dir / "missing")) << s.Name;
  }
}

TEST_F(FileStreamTest, CreatesOneFolderAtATime) {
  MemoryFileSystem memory;
  memory.Folders.insert(Utf8Of(dir.Path()));
  memory.Put(dir / "memory-file", Bytes{1});
  WriteBytes(dir / "real-file", Bytes{1});
  struct {
    const char* Name;
    TFileSystem& Fs;
  } systems[] = {{"real", RealFileSystem()}, {"memory", memory}};
  for (const auto& s : systems) {
    const std::string folder = dir / (std::string(s.Name) + "-state");
    s.Fs.CreateFolder(folder);
    EXPECT_TRUE(s.Fs.FolderExists(folder)) << s.Name;
    s.Fs.CreateFolder(folder);  // there already: nothing to do
    const std::string deeper = dir / (std::string(s.Name) + "-a/b");
    try {
      s.Fs.CreateFolder(deeper);
      ADD_FAILURE() << s.Name << ": made a folder without its parent";
    } catch (const EWriteError& e) {
      EXPECT_EQ(e.Detail.Path, deeper) << s.Name;
      EXPECT_EQ(e.Detail.Fault, TFileFault::NotFound) << s.Name;
    }
    EXPECT_THROW(s.Fs.CreateFolder(dir / (std::string(s.Name) + "-file")),
                 EWriteError)
        << s.Name;
  }
}

TEST_F(FileStreamTest, AFolderHasOneFullPathHoweverItIsReached) {
  std::filesystem::create_directories(dir.Path() / "game" / "BIN");
  const std::string full = RealFileSystem().FullPath(dir / "game");
  EXPECT_EQ(RealFileSystem().FullPath(dir / "game/BIN/.."), full);
  EXPECT_EQ(RealFileSystem().FullPath(dir / "game/."), full);
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path() / "game");
  const std::string dot = RealFileSystem().FullPath(".");
  std::filesystem::current_path(here);
  EXPECT_EQ(dot, full);
#ifndef _WIN32
  // The same folder by another name: one history for it.
  std::filesystem::create_directory_symlink(dir.Path() / "game",
                                            dir.Path() / "link");
  EXPECT_EQ(RealFileSystem().FullPath(dir / "link"), full);
  EXPECT_THROW(RealFileSystem().FullPath(dir / "none"), EFOpenError);
#endif
}

}  // namespace
