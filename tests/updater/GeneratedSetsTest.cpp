// The buffered pass against the plain per-field pass, on generated update
// sets and on generated sets corrupted in the ways real downloads break:
// the same client archives and the same progress reports, or, on failure,
// the same kind of error with the client archives as they were. Small
// buffers make every window reload and every buffer drain many times, so
// that failures fall between drains.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/CompareWithReference.h"
#include "tests/support/GeneratedSet.h"
#include "updater/Updater.h"
#include "updater/archive/Records.h"

namespace {

// Byte offset in A.bin of the first FrameRecord at or after `share` of the
// frames, walking the set as the merge does.
size_t FrameAt(const FileSet& s, double share) {
  // Two walks over the same records: the first counts the frames of the set, the second stops at
  // the wanted one. Both must step through A.bin alike, or the offset returned would fall inside
  // some other record.
  size_t frames = 0;
  // An index record is 12 bytes, with the offset of its first action block at byte 4 and the
  // number of blocks in the low 16 bits of the word at byte 8. Stray bytes too few for a record
  // are left out by the loop's bound.
  for (size_t r = 0; r + 12 <= s.Ainfo.size(); r += 12)
    for (size_t p = GetU32(&s.Ainfo[r + 4]),
                k = GetU32(&s.Ainfo[r + 8]) & 0xFFFF;
         k > 0; --k) {
      // The frame count is read as signed, and zero or less means no frames. The block's 20-byte
      // header is stepped over all the same: a count of 3 moves p by 20 + 30 = 50 bytes, a count
      // of -1 by 20.
      const int32_t count = int32_t(GetU32(&s.A[p + 8]));
      frames += count > 0 ? size_t(count) : 0;
      p += 20 + 10 * size_t(count > 0 ? count : 0);
    }
  // Rounded down and counted from 0: of 9000 frames, a share of 0.5 gives frame 4500. The share
  // must be below 1, as a share of 1 would ask for the frame after the last.
  const size_t wanted = size_t(double(frames) * share);
  for (size_t r = 0, seen = 0; r + 12 <= s.Ainfo.size(); r += 12)
    for (size_t p = GetU32(&s.Ainfo[r + 4]),
                k = GetU32(&s.Ainfo[r + 8]) & 0xFFFF;
         k > 0; --k) {
      const int32_t count = int32_t(GetU32(&s.A[p + 8]));
      // seen runs on across blocks and index records, while f starts again in each block and gives
      // the place of the 10-byte frame record behind the header.
      for (int32_t f = 0; f < count; ++f, ++seen)
        if (seen == wanted) return p + 20 + 10 * size_t(f);
      p += 20 + 10 * size_t(count > 0 ? count : 0);
    }
  // Reached when the set has no frames or the share is too large. The failure is recorded here
  // because the 0 returned looks like a usable offset.
  ADD_FAILURE() << "no frame at " << share;
  return 0;
}

// The tweak runs last, so a case can override any of the values set here, the seed and frame count
// included.
SampleOptions Options(uint64_t seed, int64_t frames,
                      const std::function<void(SampleOptions&)>& tweak = {}) {
  SampleOptions o;
  o.Seed = seed;
  o.Frames = frames;
  o.ClientGraphics = 300;
  o.MinGraphicBytes = 0;
  o.MaxGraphicBytes = 600;
  if (tweak) tweak(o);
  return o;
}

struct GeneratedCase {
  const char* Name;
  SampleOptions Options;
  // Damage done to the generated set; none: the merge must succeed.
  std::function<void(FileSet&)> Corrupt = nullptr;
  MergeBufferSizes Buffers = SmallMergeBuffers();
  // A change that keeps the set sound.
  std::function<void(FileSet&)> Reshape = nullptr;
};

// Graphics whose bytes overlap those of others, at other lengths: every
// third starts inside the one before it and runs past its end; every
// fifth inside one far back; every seventh spans several whole graphics
// and more than a graphic buffer. All within the graphic data.
void Overlapping(FileSet& s) {
  const size_t n = s.Ginfo.size() / 40;
  const uint32_t size = uint32_t(s.G.size());
  const auto at = [&](size_t g) { return GetU32(&s.Ginfo[40 * g + 4]); };
  const auto length = [&](size_t g) { return GetU32(&s.Ginfo[40 * g + 8]); };
  for (size_t g = 1; g < n; ++g) {
    const size_t from = g % 3 == 0 ? g - 1 : g % 5 == 0 ? g / 4 : g;
    if (from == g && g % 7 != 0) continue;
    uint32_t start = at(from) + length(from) / 2;
    uint32_t count = length(from) + 1 + uint32_t(g % 13);
    if (g % 7 == 0) count = 5000 + uint32_t(g % 97);
    if (start >= size) continue;
    if (count > size - start) count = size - start;
    Put32(s.Ginfo, 40 * g + 4, start);
    Put32(s.Ginfo, 40 * g + 8, count);
  }
}

const GeneratedCase kCases[] = {
    {"Plain", Options(1, 3000)},
    {"OtherSeedStrayIndexBytes",
     Options(2, 2500, [](SampleOptions& o) { o.AinfoRemainder = 7; })},
    {"ManyEdgeCases", Options(3, 2000,
                              [](SampleOptions& o) {
                                o.RepeatFraction = 0.6;
                                o.EmptyActionFraction = 0.3;
                                o.EmptyAnimationFraction = 0.3;
                                o.ZeroLengthFraction = 0.3;
                              })},
    {"EmptyClient",
     Options(4, 500, [](SampleOptions& o) { o.ClientGraphics = 0; })},
    {"GraphicsLargerThanTheBuffer", Options(5, 40,
                                            [](SampleOptions& o) {
                                              o.MinGraphicBytes = 2000;
                                              o.MaxGraphicBytes = 9000;
                                            })},
    {"GraphicsLargerThanTheTransferBuffer",
     Options(6, 6,
             [](SampleOptions& o) {
               o.MinGraphicBytes = 800000;
               o.MaxGraphicBytes = 2000000;
               o.ClientGraphics = 3;
             }),
     nullptr, MergeBufferSizes()},
    // Default buffers: the index buffers drain several times too.
    {"LargeSetDefaultBuffers",
     Options(7, 140000,
             [](SampleOptions& o) {
               o.MaxGraphicBytes = 40;
               o.ClientGraphics = 1000;
             }),
     nullptr, MergeBufferSizes()},
    {"GraphicDataCutShort", Options(8, 3000),
     [](FileSet& s) { s.G.resize(s.G.size() * 2 / 3); }},
    {"GraphicNumberPastTheIndex", Options(9, 3000),
     [](FileSet& s) {
       Put32(s.A, FrameAt(s, 0.7), uint32_t(s.Ginfo.size() / 40));
     }},
    {"GraphicNumberFarPastTheIndex", Options(10, 3000),
     [](FileSet& s) { Put32(s.A, FrameAt(s, 0.5), 0xFFFFFFFF); }},
    {"DataLengthBit31", Options(11, 3000),
     [](FileSet& s) {
       const uint32_t g = GetU32(&s.A[FrameAt(s, 0.8)]);
       Put32(s.Ginfo, 40 * g + 8, GetU32(&s.Ginfo[40 * g + 8]) | 0x80000000u);
     }},
    {"DataAddressPastTheData", Options(12, 3000),
     [](FileSet& s) {
       const uint32_t g = GetU32(&s.A[FrameAt(s, 0.6)]);
       Put32(s.Ginfo, 40 * g + 4, uint32_t(s.G.size()));
     }},
    {"ActionBlockCut", Options(13, 3000),
     [](FileSet& s) { s.A.resize(FrameAt(s, 0.75) + 4); }},
    {"AnimationAddressPastTheData", Options(14, 3000),
     [](FileSet& s) {
       Put32(s.Ainfo, s.Ainfo.size() / 12 / 2 * 12 + 4, uint32_t(s.A.size()));
     }},
    {"FarRepeats", Options(16, 3000,
                           [](SampleOptions& o) {
                             o.RepeatFraction = 0.3;
                             o.FarRepeat = true;
                           })},
    {"MostlyFarRepeats", Options(17, 3000,
                                 [](SampleOptions& o) {
                                   o.RepeatFraction = 0.9;
                                   o.FarRepeat = true;
                                   o.ZeroLengthFraction = 0.1;
                                 })},
    {"FarRepeatsDefaultBuffers",
     Options(18, 60000,
             [](SampleOptions& o) {
               o.RepeatFraction = 0.2;
               o.FarRepeat = true;
               o.MaxGraphicBytes = 300;
             }),
     nullptr, MergeBufferSizes()},
    {"FarRepeatsGraphicDataCutShort",
     Options(19, 3000,
             [](SampleOptions& o) {
               o.RepeatFraction = 0.3;
               o.FarRepeat = true;
             }),
     [](FileSet& s) { s.G.resize(s.G.size() * 2 / 3); }},
    {"OverlappingGraphics",
     Options(20, 3000,
             [](SampleOptions& o) {
               o.RepeatFraction = 0.3;
               o.ZeroLengthFraction = 0;
             }),
     nullptr, SmallMergeBuffers(), Overlapping},
    {"OverlappingGraphicsFarRepeats",
     Options(21, 3000,
             [](SampleOptions& o) {
               o.RepeatFraction = 0.4;
               o.FarRepeat = true;
               o.ZeroLengthFraction = 0;
             }),
     nullptr, SmallMergeBuffers(), Overlapping},
    {"OverlappingGraphicsDefaultBuffers",
     Options(22, 20000,
             [](SampleOptions& o) {
               o.RepeatFraction = 0.3;
               o.FarRepeat = true;
             }),
     nullptr, MergeBufferSizes(), Overlapping},
    {"LargeSetFailsLate",
     Options(15, 140000,
             [](SampleOptions& o) {
               o.MaxGraphicBytes = 40;
               o.ClientGraphics = 1000;
             }),
     [](FileSet& s) { s.G.resize(s.G.size() - 1); }, MergeBufferSizes()},
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// GeneratedCase. Failures then print the case's name instead of the raw bytes of the struct.
void PrintTo(const GeneratedCase& c, std::ostream* os) { *os << c.Name; }

class GeneratedSets : public testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedSets, BufferedPassMatchesThePlainPass) {
  const GeneratedCase& c = GetParam();
  FileSet in = GeneratedSet(c.Options);
  if (c.Reshape) c.Reshape(in);
  if (c.Corrupt) c.Corrupt(in);

  MemoryFileSystem referenceFs;
  const PassResult reference = RunReferencePass(referenceFs, in);
  // With and without mappings of the update files: graphics used again are
  // copied out of them, or read.
  for (const bool mappable : {false, true}) {
    SCOPED_TRACE(mappable ? "mapped" : "read");
    PassOptions options;
    options.Mappable = mappable;
    options.Buffers = c.Buffers;
    MemoryFileSystem fs;
    const PassResult tool = RunToolPass(fs, in, options);

    EXPECT_TRUE(tool.Opened);
    EXPECT_EQ(PassDifferences(tool, reference), "");
    EXPECT_EQ(tool.ErrorKind.empty(), !c.Corrupt) << "the case's outcome";
    if (c.Corrupt) {
      EXPECT_EQ(FileDifferences(tool.Files, in), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, GeneratedSets, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GeneratedCase>& i) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them unique, so each Name in kCases has to keep to
                           // that.
                           return std::string(i.param.Name);
                         });

}  // namespace
