// Reads at scattered places of a file in batches: every piece whole, with
// the ring or one by one, and the first piece the file cannot give named.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <iostream>
#include <vector>

#include "platform/ReadRing.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) { return RandomBytes(n, 777); }

class ReadRingTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    bytes = Pattern(300000);
    path = dir / "data.bin";
    WriteBytes(path, bytes);
    fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override { ::close(fd); }

  TempDir dir;
  std::vector<uint8_t> bytes;
  std::string path;
  int fd = -1;
};

TEST_P(ReadRingTest, ReadsEveryPieceWholeAcrossBatches) {
  TReadRing ring(/*oneByOne=*/GetParam());
  // Two hundred pieces: more than one batch, scattered back and forth.
  std::vector<TFileMapping::TPiece> pieces;
  std::vector<std::vector<uint8_t>> got(200);
  for (size_t k = 0; k < got.size(); ++k) {
    const size_t length = 1 + (k * 131) % 5000;
    const size_t pos = (k * 104729) % (bytes.size() - length);
    got[k].assign(length, 0);
    pieces.push_back({int64_t(pos), got[k].data(), length});
  }
  // A run of reads through the same ring, as a pass makes them.
  for (int round = 0; round < 2; ++round)
    ASSERT_EQ(ring.Read(fd, pieces.data(), pieces.size()), pieces.size());
  for (size_t k = 0; k < got.size(); ++k)
    EXPECT_TRUE(std::equal(got[k].begin(), got[k].end(),
                           bytes.begin() + pieces[k].Position))
        << k;
  if (!GetParam() && !ring.Batched())
    std::cout << "no io_uring here: the pieces were read one by one\n";
}

TEST_P(ReadRingTest, NamesTheFirstPieceTheFileCannotGive) {
  TReadRing ring(GetParam());
  std::vector<uint8_t> a(1000), b(1000), c(1000);
  const TFileMapping::TPiece pieces[] = {
      {0, a.data(), 1000},
      {int64_t(bytes.size()) - 500, b.data(), 1000},  // ends past the file
      {int64_t(bytes.size()) + 10, c.data(), 10}};
  EXPECT_EQ(ring.Read(fd, pieces, 3), 1u);
  EXPECT_EQ(ring.Error(), 0);  // the file ended: no error of the system's
  EXPECT_TRUE(std::equal(a.begin(), a.end(), bytes.begin()));
  // A closed file: nothing can be read, the system says why, and the ring
  // stays usable.
  const int closed = ::open(path.c_str(), O_RDONLY);
  ::close(closed);
  EXPECT_EQ(ring.Read(closed, pieces, 1), 0u);
  EXPECT_EQ(ring.Error(), EBADF);
  EXPECT_EQ(ring.Read(fd, pieces, 1), 1u);
  EXPECT_EQ(ring.Error(), 0);
}

// A batch holds 64 pieces: the piece the file cannot give is named by its
// place in the whole call, wherever it falls among the batches, and the
// ring stays in step for the next call.
TEST_P(ReadRingTest, NamesTheShortPieceWhereverItFallsAmongTheBatches) {
  struct TCase {
    size_t Count, Short;
    bool PastTheEnd;  // else it straddles the end
  };
  const TCase cases[] = {{64, 0, false},   {64, 63, true},    {65, 64, false},
                         {129, 128, true}, {200, 130, false}, {200, 199, true}};
  TReadRing ring(GetParam());
  for (const TCase& c : cases) {
    std::vector<std::vector<uint8_t>> got(c.Count);
    std::vector<TFileMapping::TPiece> pieces;
    for (size_t k = 0; k < c.Count; ++k) {
      size_t length = 1 + (k * 977) % 3000;
      size_t pos = (k * 7919) % (bytes.size() - length);
      if (k == c.Short) {
        length = 1000;
        pos = c.PastTheEnd ? bytes.size() + 100 : bytes.size() - 500;
      }
      got[k].assign(length, 0);
      pieces.push_back({int64_t(pos), got[k].data(), length});
    }
    // Twice through the same ring: a completion left over from the first
    // call would stand for a piece of the second.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(ring.Read(fd, pieces.data(), c.Count), c.Short)
          << c.Count << " pieces, short " << c.Short;
      EXPECT_EQ(ring.Error(), 0);
    }
    // The pieces after the short one, read whole in a call of their own.
    const size_t rest = c.Count - c.Short - 1;
    EXPECT_EQ(ring.Read(fd, pieces.data() + c.Short + 1, rest), rest);
    for (size_t k = 0; k < c.Count; ++k) {
      if (k == c.Short) continue;
      ASSERT_TRUE(std::equal(got[k].begin(), got[k].end(),
                             bytes.begin() + pieces[k].Position))
          << k << " of " << c.Count;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheRing, ReadRingTest,
                         testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "OneByOne" : "Batched";
                         });

}  // namespace
