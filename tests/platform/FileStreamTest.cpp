// The real file layer of this system (POSIX here, Win32 under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "tests/support/TempDir.h"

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
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path)));
  }
  EXPECT_FALSE(RealFileSystem().FileExists(path));
  EXPECT_THROW(RealFileSystem().FileSizeByName(path), EFOpenError);
  EXPECT_FALSE(RealFileSystem().DeleteFile(path));
}

TEST_F(FileStreamTest, AFolderIsNoFile) {
  std::filesystem::create_directory(dir.Path() / "sub");
  EXPECT_FALSE(RealFileSystem().FileExists(dir / "sub"));
  EXPECT_THROW(TFileStream(dir / "sub", fmOpenRead), EFOpenError);
}

TEST_F(FileStreamTest, OpenIsExclusiveWhileTheFileIsHeld) {
  const std::string path = dir / "held.bin";
  WriteBytes(path, Bytes(10, 1));
  struct {
    TFileMode First, Second;
  } cases[] = {{fmOpenRead, fmOpenRead},
               {fmOpenRead, fmOpenReadWrite},
               {fmOpenReadWrite, fmOpenRead}};
  for (const auto& c : cases) {
    {
      TFileStream first(path, c.First);
      EXPECT_THROW(TFileStream(path, c.Second), EFOpenError);
    }
    TFileStream again(path, c.Second);  // released by the destructor
  }
}

TEST_F(FileStreamTest, ReadOnlyFileCannotBeOpenedForWriting) {
  const std::string path = dir / "ro.bin";
  WriteBytes(path, Bytes(10, 1));
  std::filesystem::permissions(std::filesystem::u8path(path),
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  { TFileStream reader(path, fmOpenRead); }
#ifndef _WIN32
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
#endif
  EXPECT_THROW(TFileStream(path, fmOpenReadWrite), EFOpenError);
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
  std::filesystem::resize_file(std::filesystem::u8path(path), k4GiB + 10,
                               error);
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
  EXPECT_TRUE(RealFileSystem().DeleteFile(path));
  EXPECT_FALSE(RealFileSystem().FileExists(path));
}

}  // namespace
