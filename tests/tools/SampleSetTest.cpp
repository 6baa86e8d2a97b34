#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

#include "tests/support/TempDir.h"
#include "tests/support/Utf8Path.h"
#include "tests/tools/SampleCheck.h"
#include "tools/SampleSet.h"
#include "updater/archive/Records.h"

namespace {

namespace fs = std::filesystem;

// One generator run: the files it wrote and the statistics it returned, kept together so that each
// can be held against the other.
struct Generated {
  MemorySampleSink files;
  SampleStats stats;
  const Bytes& operator[](ArchiveFile f) const { return files.Bytes(f); }
  // The four files of one side, checked as a set.
  std::string Check(TSide side, ArchiveFacts& facts) const {
    // The explicit return type keeps this a reference; a deduced one would copy the whole file.
    auto file = [&](TArchive a) -> const Bytes& {
      return files.Bytes({side, a});
    };
    return CheckArchiveSet(file(TArchive::Animeinfo), file(TArchive::Anime),
                           file(TArchive::Graphicinfo), file(TArchive::Graphic),
                           facts);
  }
};

// Fills a Generated that the caller has just made, so the sink starts out without files.
void Generate(const SampleOptions& options, Generated& out) {
  out.stats = GenerateSample(options, out.files);
}

struct Case {
  const char* name;
  SampleOptions options;
  bool edgeCasesShow;  // every edge-case knob is on and must show up
};

// Takes a plain function pointer, which a lambda without captures converts to. Each case states
// only what differs from the default options.
SampleOptions With(void (*change)(SampleOptions&)) {
  SampleOptions o;
  change(o);
  return o;
}

// The cases share one test body, which reads its expectations from the options; only edgeCasesShow
// has to be set by hand.
const Case kCases[] = {
    {"defaults", SampleOptions(), false},
    {"every edge case", With([](SampleOptions& o) {
       o.Seed = 7;
       o.Frames = 3000;
       o.EmptyActionFraction = 0.3;
       o.EmptyAnimationFraction = 0.2;
       o.ActionCountNoiseFraction = 0.3;
       o.GraphicNumberNoiseFraction = 0.3;
       o.ZeroLengthFraction = 0.2;
       o.AinfoRemainder = 7;
     }),
     true},
    {"plain, no repeats", With([](SampleOptions& o) {
       o.Frames = 2000;
       o.RepeatFraction = 0;
       o.EmptyActionFraction = o.EmptyAnimationFraction = 0;
       o.ActionCountNoiseFraction = o.GraphicNumberNoiseFraction = 0;
       o.ZeroLengthFraction = 0;
     }),
     false},
    {"only repeats", With([](SampleOptions& o) {
       o.Frames = 1000;
       // The first frame has nothing before it to repeat, so at least one is new: 999 repeats in
       // 1000 still lie within the test's tolerance of 0.03.
       o.RepeatFraction = 1;
     }),
     false},
    {"nothing at all", With([](SampleOptions& o) {
       o.Frames = 0;
       o.ClientGraphics = 0;
     }),
     false},
    {"long actions cut at the frame target", With([](SampleOptions& o) {
       // 2500 is no multiple of the 1000 frames an action gets: two full actions leave 500, so the
       // third has to be cut for the total to match.
       o.Frames = 2500;
       o.MinActions = o.MaxActions = 1;
       o.MinFrames = o.MaxFrames = 1000;
     }),
     false},
    // Graphics larger than any copy buffer a merge might use.
    {"large graphics", With([](SampleOptions& o) {
       o.Frames = 12;
       o.ClientGraphics = 2;
       o.MinGraphicBytes = 70000;
       o.MaxGraphicBytes = 1000000;
     }),
     false},
};

// The first argument is what the generator says it wrote, the second what the independent walk
// counted.
void ExpectMatches(const SampleSetStats& s, const ArchiveFacts& f) {
  EXPECT_EQ(s.Animations, f.Animations);
  EXPECT_EQ(s.Actions, f.Actions);
  EXPECT_EQ(s.Frames, f.Frames);
  EXPECT_EQ(s.RepeatedFrames, f.RepeatedFrames);
  EXPECT_EQ(s.Graphics, f.Graphics);
}

TEST(SampleSet, UpdateSetAndClientFollowTheOptionsAndTheLayouts) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const SampleOptions& o = c.options;
    Generated g;
    Generate(o, g);

    ArchiveFacts update;
    // An ASSERT, since the counts are incomplete after a violation and the comparisons below would
    // only add noise.
    ASSERT_EQ("", g.Check(TSide::Update, update));
    EXPECT_EQ(o.Frames, update.Frames);
    EXPECT_EQ(o.AinfoRemainder, update.IndexRemainder);
    // In a small set the share of repeats strays too far from the option. This also keeps the case
    // without frames from dividing by zero.
    if (update.Frames >= 1000) {
      EXPECT_NEAR(o.RepeatFraction,
                  double(update.RepeatedFrames) / update.Frames, 0.03);
    }
    const int64_t edges[] = {
        update.EmptyAnimations,      update.ZeroFrameActions,
        update.NegativeFrameActions, update.ActionCountNoise,
        update.GraphicNumberNoise,   update.ZeroLengthGraphics,
        update.StaleAddresses};
    // Edge cases are required when edgeCasesShow is set and forbidden when all these fractions are
    // zero. A case between the two, with some fractions on, is not checked either way.
    const bool edgesOff =
        o.EmptyActionFraction == 0 && o.EmptyAnimationFraction == 0 &&
        o.ActionCountNoiseFraction == 0 && o.GraphicNumberNoiseFraction == 0 &&
        o.ZeroLengthFraction == 0;
    for (int64_t seen : edges) {
      if (c.edgeCasesShow) {
        EXPECT_GT(seen, 0);
      }
      if (edgesOff) {
        EXPECT_EQ(0, seen);
      }
    }

    // The client is whole records, numbered by position, and never
    // carries the update set's edge cases.
    ArchiveFacts client;
    ASSERT_EQ("", g.Check(TSide::Client, client));
    EXPECT_EQ(o.ClientGraphics, client.Graphics);
    EXPECT_EQ(0, client.IndexRemainder);
    EXPECT_EQ(0, client.GraphicNumberNoise);
    EXPECT_EQ(0, client.ActionCountNoise);
    EXPECT_EQ(0, client.EmptyAnimations + client.ZeroFrameActions +
                     client.NegativeFrameActions);

    // Uninterpreted bytes are random, so a byte carried wrongly shows.
    const int64_t freeBytes = update.FreeBytes + client.FreeBytes;
    // A random byte is zero once in 256 times, about 0.004, so 0.02 leaves room for chance but not
    // for a region left unfilled. With no such bytes at all the share is taken as 0.
    EXPECT_LT(freeBytes ? double(update.FreeZeroBytes + client.FreeZeroBytes) /
                              freeBytes
                        : 0.0,
              0.02);

    ExpectMatches(g.stats.Update, update);
    ExpectMatches(g.stats.Client, client);
    // The sizes cover both sides, including any stray bytes at the end of the animation index.
    for (ArchiveFile f : kArchiveFiles) {
      EXPECT_EQ(g.stats.Bytes[f.Index()], g[f].size()) << SampleFileName(f);
    }
  }
}

// Reuse close by (cycles of one animation) by default; with FarRepeat,
// uniformly from anywhere back, as packs sharing shadows and effects do.
TEST(SampleSet, FarRepeatsReachAnywhereBack) {
  for (const bool far : {false, true}) {
    SCOPED_TRACE(far ? "far" : "near");
    SampleOptions o;
    o.Frames = 20000;
    o.RepeatFraction = 0.2;
    o.FarRepeat = far;
    // Keeps the set small: 20000 frames with a fifth repeated leave about 16000 graphics, at 300
    // bytes each no more than about 4.8 MB.
    o.MaxGraphicBytes = 300;
    Generated g;
    Generate(o, g);
    ArchiveFacts update;
    ASSERT_EQ("", g.Check(TSide::Update, update));
    EXPECT_NEAR(0.2, double(update.RepeatedFrames) / update.Frames, 0.02);
    const double farShare = double(update.FarRepeats) / update.RepeatedFrames;
    if (far) {
      // Among thousands of earlier graphics the last 64 are a tiny part, so a uniform choice is
      // nearly always far. Reuse close by must stay clearly below that.
      EXPECT_GT(farShare, 0.9);
    } else {
      EXPECT_LT(farShare, 0.4);
    }
  }
}

TEST(SampleSet, BytesFollowTheSeedAlone) {
  SampleOptions o;
  o.Frames = 1500;
  o.AinfoRemainder = 5;
  Generated first, again, otherSeed, otherFrames;
  Generate(o, first);
  Generate(o, again);
  // Differs from o in the seed alone, as larger does in the frame count, so a difference in the
  // bytes has one possible cause.
  SampleOptions reseeded = o;
  reseeded.Seed = 2;
  Generate(reseeded, otherSeed);
  SampleOptions larger = o;
  larger.Frames = 3000;
  Generate(larger, otherFrames);

  for (ArchiveFile f : kArchiveFiles) {
    SCOPED_TRACE(SampleFileName(f));
    EXPECT_EQ(first[f], again[f]);
    // Holds for each file separately, so the seed has to reach all of them.
    EXPECT_NE(first[f], otherSeed[f]);
    // A benchmark pairs one client with update sets of several sizes.
    if (f.Side == TSide::Client) {
      EXPECT_EQ(first[f], otherFrames[f]);
    }
  }
  // Pinned, so that the Windows build under Wine proves it writes the
  // very bytes of the Linux build. A deliberate change of the generator
  // changes this value: check both platforms, then update it.
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a over all eight files
  // The hash runs on across file boundaries, so the order of kArchiveFiles affects the value as
  // well as the bytes.
  for (ArchiveFile f : kArchiveFiles) {
    for (uint8_t b : first[f]) hash = (hash ^ b) * 0x100000001B3ull;
  }
  EXPECT_EQ(0x9A96D7B6E7B02644ull, hash);
}

TEST(SampleSet, DirectorySinkWritesTheMemorySinksBytes) {
  // A folder of its own: two test runs on one machine do not meet.
  const TempDir temp;
  const fs::path dir = temp.Path() / "sample";
  // Longer stale files from an earlier run must be replaced, not patched.
  for (ArchiveFile f : kArchiveFiles) {
    fs::create_directories((dir / SampleFileName(f)).parent_path());
    std::ofstream(dir / SampleFileName(f), std::ios::binary)
        << std::string(3000000, 'x');
  }
  SampleOptions o;
  o.AinfoRemainder = 3;
  Generated expected;
  Generate(o, expected);
  {
    DirectorySampleSink sink(dir.string());
    GenerateSample(o, sink);
    sink.Close();
  }
  for (ArchiveFile f : kArchiveFiles) {
    SCOPED_TRACE(SampleFileName(f));
    EXPECT_EQ(expected[f], ReadBytes(Utf8Of(dir / SampleFileName(f))));
  }
}

TEST(SampleSet, RefusesOptionsItCannotHonour) {
  // Each change spoils one option and leaves the rest at their defaults, so the refusal can be put
  // down to that option.
  void (*const bad[])(SampleOptions&) = {
      [](SampleOptions& o) { o.Frames = -1; },
      [](SampleOptions& o) { o.ClientGraphics = -1; },
      [](SampleOptions& o) { o.RepeatFraction = 1.5; },
      [](SampleOptions& o) {
        // NaN compares false with everything, so a range check of the form x < 0 || x > 1 would
        // let it through.
        o.RepeatFraction = std::numeric_limits<double>::quiet_NaN();
      },
      [](SampleOptions& o) { o.MinGraphicBytes = o.MaxGraphicBytes + 1; },
      [](SampleOptions& o) { o.MaxActions = 65536; },
      [](SampleOptions& o) { o.MinFrames = 0; },
      // Would never reach the frame target.
      [](SampleOptions& o) { o.EmptyActionFraction = 1; },
      [](SampleOptions& o) { o.AinfoRemainder = 12; },
  };
  for (auto change : bad) {
    // A new sink for each attempt, so nothing carries over from the one before.
    MemorySampleSink sink;
    EXPECT_THROW(GenerateSample(With(change), sink), std::invalid_argument);
  }
}

}  // namespace
