// Mappings of real files: windows of a file mapped in turn, as a 32-bit
// process maps them, give the file's bytes wherever a copy falls; bytes the
// system cannot read are a read error naming the file, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) { return RandomBytes(n, 12345); }

// Sets the mapping limits for one test.
class Limits {
 public:
  explicit Limits(TMappingLimits limits) : Saved_(MappingLimits()) {
    MappingLimits() = limits;
  }
  ~Limits() { MappingLimits() = Saved_; }

 private:
  TMappingLimits Saved_;
};

// Windows mapped in turn, then also with the mapped pages bounded: every
// view let go at each new block a copy touches, or now and then, whether
// the file is mapped in windows or whole.
const TMappingLimits kLimitSets[] = {
    {1, 2, 0}, {1, 2, 1}, {0, 1, 1}, {0, 1, 150000}, {1, 3, 150000}};

std::string NameOf(const TMappingLimits& l) {
  return "views of " + std::to_string(l.ViewBytes) + " x " +
         std::to_string(l.Views) + ", resident bound " +
         std::to_string(l.ResidentBytes);
}

// Maps the file at path under each set of limits in turn and hands the
// mapping to check.
template <typename Check>
void UnderEachLimitSet(const std::string& path, Check check) {
  for (const TMappingLimits& set : kLimitSets) {
    SCOPED_TRACE(NameOf(set));
    const Limits limits(set);
    TFileStream file(path, fmOpenRead);
    const std::unique_ptr<TFileMapping> mapping = file.Map();
    ASSERT_TRUE(mapping);
    check(*mapping);
  }
}

class FileMappingTest : public testing::Test {
 protected:
  TempDir dir;
};

TEST_F(FileMappingTest, CopiesFallAnywhereAcrossTheWindows) {
  // Windows of one allocation unit (64 KiB on Windows, a page elsewhere),
  // two at a time, over a file of many: copies inside one window, across a
  // boundary, spanning several, at both ends, and back and forth so that
  // windows are dropped and mapped again.
  const std::vector<uint8_t> bytes = Pattern(700001);
  const std::string path = dir / "data.bin";
  WriteBytes(path, bytes);
  UnderEachLimitSet(path, [&](TFileMapping& mapping) {
    struct Range {
      size_t Pos, Length;
    };
    const Range ranges[] = {{0, 1},          {0, 4096},       {4090, 20},
                            {65530, 12},     {1000, 300000},  {699990, 11},
                            {700000, 1},     {131072, 65536}, {10, 699991},
                            {350000, 70000}, {5, 5},          {600000, 100001},
                            {0, 700001}};
    for (const Range& r : ranges) {
      std::vector<uint8_t> got(r.Length);
      mapping.CopyOut(int64_t(r.Pos), got.data(), r.Length);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + r.Pos))
          << r.Pos << "+" << r.Length;
    }
  });
}

// Copies made together (as a pass fetches the graphics of a run) give the
// bytes that copies one after another give: small and large ones, across
// windows, more than one batch of them, in any order.
TEST_F(FileMappingTest, CopiesMadeTogetherGiveTheFilesBytes) {
  const std::vector<uint8_t> bytes = Pattern(500000);
  const std::string path = dir / "data.bin";
  WriteBytes(path, bytes);
  UnderEachLimitSet(path, [&](TFileMapping& mapping) {
    struct Range {
      size_t Pos, Length;
    };
    std::vector<Range> ranges = {
        {0, 0},        {0, 40},      {499960, 40}, {499000, 1000}, {4000, 200},
        {65530, 3000}, {10, 200000}, {127, 127},   {300000, 128},  {499999, 1}};
    for (size_t k = 0; k < 150; ++k)  // scattered, back and forth
      ranges.push_back({(k * 7919 * 13) % 490000, 100 + (k * 37) % 4000});
    std::vector<std::vector<uint8_t>> got;
    std::vector<TFileMapping::TPiece> pieces;
    for (const Range& r : ranges) got.emplace_back(r.Length + 1, 0xEE);
    for (size_t k = 0; k < ranges.size(); ++k)
      pieces.push_back(
          {int64_t(ranges[k].Pos), got[k].data(), ranges[k].Length});
    mapping.CopyOutMany(pieces.data(), pieces.size());
    for (size_t k = 0; k < ranges.size(); ++k) {
      const Range& r = ranges[k];
      EXPECT_TRUE(std::equal(got[k].begin(), got[k].begin() + r.Length,
                             bytes.begin() + r.Pos))
          << r.Pos << "+" << r.Length;
      EXPECT_EQ(got[k][r.Length], 0xEE) << "past the piece at " << r.Pos;
    }
  });
}

// Mappings share one bound: copies out of one make another, holding more,
// let its views go; both still give their files' bytes, whether the other
// was let go in the middle of its copies or not.
// With every view taken, a copy from a window not mapped reads its bytes
// until the window has been asked for often enough, then maps it in place
// of another: either way the file's bytes, whether the windows are asked
// for in turns, one after another, or scattered.
TEST_F(FileMappingTest, WindowsAskedForOftenAreMappedTheOthersRead) {
  const std::vector<uint8_t> bytes = Pattern(400000);
  const std::string path = dir / "data.bin";
  WriteBytes(path, bytes);
  const Limits limits({1, 2, 0});  // windows of an allocation unit, two
  TFileStream file(path, fmOpenRead);
  const std::unique_ptr<TFileMapping> mapping = file.Map();
  ASSERT_TRUE(mapping);
  const size_t window = size_t(std::min<int64_t>(65536, 400000 / 4));
  std::vector<size_t> positions;
  for (size_t turn = 0; turn < 3; ++turn)  // three windows in turns of 20
    for (size_t w = 0; w < 3; ++w)
      for (size_t k = 0; k < 20; ++k) positions.push_back(w * window + k * 7);
  for (size_t k = 0; k < 300; ++k)  // then anywhere
    positions.push_back((k * 104729) % (bytes.size() - 300));
  for (size_t pos : positions) {
    std::vector<uint8_t> got(300);
    const size_t n = std::min(got.size(), bytes.size() - pos);
    mapping->CopyOut(int64_t(pos), got.data(), n);
    ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, bytes.begin() + pos))
        << pos;
  }
}

TEST_F(FileMappingTest, MappingsShareTheirBound) {
  const std::vector<uint8_t> big = Pattern(900000);
  const std::vector<uint8_t> small = RandomBytes(300000, 777);
  WriteBytes(dir / "big.bin", big);
  WriteBytes(dir / "small.bin", small);
  for (const TMappingLimits& set :
       {TMappingLimits{0, 1, 200000}, TMappingLimits{1, 3, 200000},
        TMappingLimits{0, 1, 1}}) {
    SCOPED_TRACE(NameOf(set));
    const Limits limits(set);
    TFileStream a(dir / "big.bin", fmOpenRead),
        b(dir / "small.bin", fmOpenRead);
    const std::unique_ptr<TFileMapping> ma = a.Map(), mb = b.Map();
    ASSERT_TRUE(ma && mb);
    std::vector<uint8_t> got(5000);
    for (size_t k = 0; k < 400; ++k) {
      // The big file copied out of at random, the small one in order.
      const size_t pa = (k * 7919 * 31) % (big.size() - 5000);
      const size_t pb = (k * 700) % (small.size() - 5000);
      const size_t n = 1 + (k * 37) % 5000;
      ma->CopyOut(int64_t(pa), got.data(), n);
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, big.begin() + pa))
          << "big at " << pa;
      mb->CopyOut(int64_t(pb), got.data(), n);
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, small.begin() + pb))
          << "small at " << pb;
    }
  }
}

// A piece of a batch outside the file fails the batch with a read error
// that names the piece, however large it is.
TEST_F(FileMappingTest, APieceOutsideTheFileFailsItsBatch) {
  const std::string path = dir / "data.bin";
  WriteBytes(path, Pattern(50000));
  TFileStream file(path, fmOpenRead);
  const std::unique_ptr<TFileMapping> mapping = file.Map();
  ASSERT_TRUE(mapping);
  std::vector<uint8_t> a(4000), b(4000);
  for (size_t length : {size_t(10), size_t(4000)}) {
    const TFileMapping::TPiece pieces[] = {{100, a.data(), 4000},
                                           {49999, b.data(), length}};
    try {
      mapping->CopyOutMany(pieces, 2);
      ADD_FAILURE() << "read past the end, " << length << " bytes";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Detail.Path, path);
      EXPECT_EQ(e.Detail.Offset, 49999);
      EXPECT_EQ(e.Detail.Length, int64_t(length));
    }
  }
}

TEST_F(FileMappingTest, BytesOutsideTheFileAreAReadError) {
  const std::string path = dir / "data.bin";
  WriteBytes(path, Pattern(5000));
  TFileStream file(path, fmOpenRead);
  const std::unique_ptr<TFileMapping> mapping = file.Map();
  ASSERT_TRUE(mapping);
  uint8_t buffer[16];
  for (int64_t pos : {int64_t(4999), int64_t(5000), int64_t(-1)}) {
    try {
      mapping->CopyOut(pos, buffer, 2);
      ADD_FAILURE() << "read at " << pos;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Detail.Path, path);
      EXPECT_EQ(e.Detail.Offset, pos);
    }
  }
}

TEST_F(FileMappingTest, AnEmptyFileHasNoMapping) {
  const std::string path = dir / "empty.bin";
  WriteBytes(path, {});
  TFileStream file(path, fmOpenRead);
  EXPECT_FALSE(file.Map());
}

#ifndef _WIN32
// Copying the n bytes at pos is a read error naming the file and the bytes.
void ExpectCopyFails(TFileMapping& mapping, const std::string& path,
                     int64_t pos, size_t n) {
  std::vector<uint8_t> got(n);
  try {
    mapping.CopyOut(pos, got.data(), n);
    ADD_FAILURE() << "read bytes that are gone: " << pos << "+" << n;
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Detail.Path, path);
    EXPECT_EQ(e.Detail.Offset, pos);
    EXPECT_EQ(e.Detail.Length, int64_t(n));
  }
}

// Another program cuts the file short while it is mapped: reading the bytes
// that are gone raises SIGBUS, which must become a read error.
TEST_F(FileMappingTest, AFileCutShortUnderTheMappingIsAReadError) {
#ifdef GU_EMULATED_LINUX
  GTEST_SKIP() << "the emulator ends the program on SIGBUS itself";
#endif
  const std::string path = dir / "data.bin";
  const std::vector<uint8_t> bytes = Pattern(256 * 1024);
  WriteBytes(path, bytes);
  TFileStream file(path, fmOpenRead);
  const std::unique_ptr<TFileMapping> mapping = file.Map();
  ASSERT_TRUE(mapping);
  std::vector<uint8_t> got(bytes.size());
  mapping->CopyOut(0, got.data(), got.size());  // every page mapped once
  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  ExpectCopyFails(*mapping, path, 100000, 5000);
  // The bytes still there read on, and a second fault is caught too.
  mapping->CopyOut(0, got.data(), 4096);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 4096, bytes.begin()));
  EXPECT_THROW(mapping->CopyOut(8192, got.data(), 1), EReadError);
  // Read in a batch, the bytes that are gone are a read error too.
  const TFileMapping::TPiece gone[] = {{0, got.data(), 4096},
                                       {2000, got.data() + 4096, 4000}};
  try {
    mapping->CopyOutMany(gone, 2);
    ADD_FAILURE() << "read bytes that are gone in a batch";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Detail.Path, path);
    EXPECT_EQ(e.Detail.Offset, 2000);
  }
}

// Bytes read from a window not mapped, and gone: a read error as well.
TEST_F(FileMappingTest, AFileCutShortUnderAWindowReadIsAReadError) {
  const std::string path = dir / "data.bin";
  const std::vector<uint8_t> bytes = Pattern(256 * 1024);
  WriteBytes(path, bytes);
  const Limits limits({1, 1, 0});
  TFileStream file(path, fmOpenRead);
  const std::unique_ptr<TFileMapping> mapping = file.Map();
  ASSERT_TRUE(mapping);
  std::vector<uint8_t> got(100);
  mapping->CopyOut(0, got.data(), got.size());  // the one view, at the start
  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  ExpectCopyFails(*mapping, path, 200000, 5000);
}
#else
// A page of a mapped view the system cannot read: the guarded copy reports
// it and the thread goes on (the same path as a device error's
// EXCEPTION_IN_PAGE_ERROR).
TEST_F(FileMappingTest, AnUnreadableMappedPageFailsTheCopyOnly) {
  const std::string path = dir / "data.bin";
  const std::vector<uint8_t> bytes = Pattern(256 * 1024);
  WriteBytes(path, bytes);
  HANDLE file =
      ::CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE section =
      ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_TRUE(section);
  auto* view = static_cast<uint8_t*>(
      ::MapViewOfFile(section, FILE_MAP_READ, 0, 0, bytes.size()));
  ASSERT_TRUE(view);
  DWORD old = 0;
  ASSERT_TRUE(::VirtualProtect(view + 65536, 4096, PAGE_NOACCESS, &old));
  std::vector<uint8_t> got(bytes.size());
  EXPECT_TRUE(GuardedCopy(got.data(), view, 65536));
  EXPECT_FALSE(GuardedCopy(got.data(), view + 60000, 10000));
  EXPECT_TRUE(GuardedCopy(got.data(), view + 70000, 10000));
  EXPECT_TRUE(
      std::equal(got.begin(), got.begin() + 10000, bytes.begin() + 70000));
  EXPECT_FALSE(GuardedCopy(got.data(), view + 65536, 1));
  ::UnmapViewOfFile(view);
  ::CloseHandle(section);
  ::CloseHandle(file);
}
#endif

}  // namespace
