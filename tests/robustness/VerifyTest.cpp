// The consistency check: a sound client passes; each kind of damage is
// found, in the right file, at the right record.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tests/robustness/Samples.h"
#include "updater/archive/Records.h"

namespace {

using K = VerifyFinding::TKind;

// The defaults fit a case of one problem that cannot be repaired; in a case with no Kind the
// fields after it are not read.
struct Damage {
  const char* Name;
  std::function<void(FileSet&)> Apply;
  // Expected finding; none when Kind is empty.
  std::optional<K> Kind;
  std::string FileName = "";
  // Counted from 0; for a torn tail, the number of whole records before it, so 50 after graphics 0
  // to 49.
  int64_t Record = 0;
  // A torn tail after a sound record: reported, but no damage.
  bool Repairable = false;
  // A repairable tail adds nothing here, while a tail behind a damaged last record counts beside
  // it, making 2.
  int64_t Problems = 1;
};

// The cases rest on what these options yield: 50 graphics, numbered 0 to 49, and two animations.
// Changing them can move the expected records.
FileSet Client() {
  SampleOptions o;
  o.Seed = 3;
  o.Frames = 60;
  o.ClientGraphics = 50;
  o.MinGraphicBytes = 0;
  o.MaxGraphicBytes = 40;
  return GeneratedSet(o);
}

// The first frame of the client's first animation, in its data file.
size_t FirstFrame(const FileSet& s) {
  // Byte 4 of the first index record holds the address of its first action block. A block is a
  // 20-byte header, its frame count at byte 8, then its frames, so one without frames is passed by
  // 20 bytes. The walk has no bound: a block with a frame must follow.
  size_t at = GetU32(s.Animeinfo.data() + 4);
  while (GetI32(s.Anime.data() + at + 8) <= 0) at += 20;
  return at + 20;
}

const Damage kDamages[] = {
    {"Sound", [](FileSet&) {}, std::nullopt},
    {"GraphicEndingExactlyAtTheEndOfItsFile",
     [](FileSet& s) {
       // Record 4, its address and then its length. In a file of 1000 bytes this gives 993 + 7 =
       // 1000, the furthest end allowed.
       Put32(s.Graphicinfo, 4 * 40 + 4, uint32_t(s.Graphic.size() - 7));
       Put32(s.Graphicinfo, 4 * 40 + 8, 7);
     },
     std::nullopt},
    {"GraphicWithoutBytesAtAStaleAddress",
     [](FileSet& s) {
       // With a length of 0 the graphic has no bytes to lie outside the file, so even this address
       // must pass.
       Put32(s.Graphicinfo, 4 * 40 + 4, 0xFFFFFFF0u);
       Put32(s.Graphicinfo, 4 * 40 + 8, 0);
     },
     std::nullopt},
    {"TornAnimationIndex",
     [](FileSet& s) { s.Animeinfo.resize(s.Animeinfo.size() + 11); },
     K::TornTail, "Animeinfo_puk3_2.bin", 2, true, 0},
    {"TornGraphicIndex",
     [](FileSet& s) { s.Graphicinfo.resize(s.Graphicinfo.size() + 39); },
     K::TornTail, "Graphicinfo_puk3_1.bin", 50, true, 0},
    {"TornGraphicIndexAfterADamagedRecord",
     [](FileSet& s) {
       // Record 49 is the last whole one. Its wrong number makes the byte added after it a tail
       // that is not repairable, and that tail is expected as the first finding.
       Put32(s.Graphicinfo, 49 * 40, 48);
       s.Graphicinfo.resize(s.Graphicinfo.size() + 1);
     },
     K::TornTail, "Graphicinfo_puk3_1.bin", 50, false, 2},
    {"TornAnimationIndexAfterADamagedRecord",
     [](FileSet& s) {
       Put32(s.Animeinfo, 12 + 4, 0xFFFFFFFFu);
       s.Animeinfo.resize(s.Animeinfo.size() + 5);
     },
     K::TornTail, "Animeinfo_puk3_2.bin", 2, false, 2},
    {"GraphicNumberNotItsPosition",
     [](FileSet& s) { Put32(s.Graphicinfo, 7 * 40, 8); }, K::NumberMismatch,
     "Graphicinfo_puk3_1.bin", 7},
    {"GraphicOneBytePastItsFile",
     [](FileSet& s) {
       // One byte further than the sound case above: 994 + 7 = 1001 in a file of 1000.
       Put32(s.Graphicinfo, 4 * 40 + 4, uint32_t(s.Graphic.size() - 6));
       Put32(s.Graphicinfo, 4 * 40 + 8, 7);
     },
     K::OutsideData, "Graphicinfo_puk3_1.bin", 4},
    {"GraphicLengthWithBit31Set",
     [](FileSet& s) { Put32(s.Graphicinfo, 9 * 40 + 8, 0x80000000u); },
     K::OutsideData, "Graphicinfo_puk3_1.bin", 9},
    {"AnimationAddressPastItsFile",
     [](FileSet& s) { Put32(s.Animeinfo, 12 + 4, 0xFFFFFFFFu); },
     K::OutsideData, "Animeinfo_puk3_2.bin", 1},
    {"ActionBlockCutByTheEndOfItsFile",
     [](FileSet& s) {
       // The block starts 20 bytes before the end, room for its header alone. Its count lies at
       // size - 20 + 8 = size - 12, and its frame would start at the end of the file.
       Put32(s.Animeinfo, 4, uint32_t(s.Anime.size() - 20));
       Put32(s.Animeinfo, 8, 1);
       Put32(s.Anime, s.Anime.size() - 12, 1);  // one frame, not there
     },
     K::OutsideData, "Animeinfo_puk3_2.bin", 0},
    {"FrameNamingAGraphicPastTheIndex",
     [](FileSet& s) { Put32(s.Anime, FirstFrame(s), 50); }, K::OutsideData,
     "Animeinfo_puk3_2.bin", 0},
};

class Verify : public testing::TestWithParam<Damage> {};

TEST_P(Verify, FindsTheDamage) {
  const UpdatePaths p;
  FileSet s = Client();
  GetParam().Apply(s);
  MemoryFileSystem fs;
  s.PutInto(fs, p);
  const VerifyReport report = VerifyArchives(fs, p);
  if (!GetParam().Kind) {
    EXPECT_TRUE(report.Clean()) << Describe(report);
    EXPECT_EQ(report.Graphics, 50);
    return;
  }
  EXPECT_EQ(report.Problems, GetParam().Problems) << Describe(report);
  EXPECT_EQ(report.RepairableTails, GetParam().Repairable ? 1 : 0);
  // A repairable tail is listed among the findings yet leaves the report clean.
  EXPECT_EQ(report.Clean(), GetParam().Problems == 0);
  ASSERT_FALSE(report.Findings.empty());
  const VerifyFinding& f = report.Findings.at(0);
  EXPECT_EQ(f.Repairable, GetParam().Repairable);
  EXPECT_EQ(f.Kind, *GetParam().Kind);
  EXPECT_EQ(f.Record, GetParam().Record);
  EXPECT_NE(f.Path.find(GetParam().FileName), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(, Verify, testing::ValuesIn(kDamages),
                         [](const auto& info) { return info.param.Name; });

}  // namespace

namespace {

// Many damaged records: every one is counted, only the first few kept, in
// the order of the records.
TEST(VerifyFindings, AllCountedTheFirstKept) {
  const UpdatePaths p;
  FileSet s = Client();
  // Record 0 says 1, record 1 says 2, and so on to record 29; the other 20 stay sound.
  for (uint32_t n = 0; n < 30; ++n) Put32(s.Graphicinfo, 40 * n, n + 1);
  MemoryFileSystem fs;
  s.PutInto(fs, p);
  const VerifyReport report = VerifyArchives(fs, p, 8);
  EXPECT_EQ(report.Problems, 30);
  ASSERT_EQ(report.Findings.size(), 8u);
  for (int64_t k = 0; k < 8; ++k)
    EXPECT_EQ(report.Findings[size_t(k)].Record, k);
  EXPECT_EQ(VerifyArchives(fs, p).Findings.size(), 30u);
}

}  // namespace
