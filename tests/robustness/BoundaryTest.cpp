// Update sets whose offsets and lengths sit at the edges of their files and
// of 32 bits: each merges exactly as the plain reference pass does, or fails
// with the client untouched and the update set in place. (The hand-made
// merge cases hold the worked example and the plainer failures.)
#include <gtest/gtest.h>

#include <functional>

#include "tests/robustness/Samples.h"
#include "tests/support/CompareWithReference.h"

namespace {

// One animation, one action, one frame showing graphic 0; graphic 1 is the
// last record. G.bin is 100 bytes, A.bin 30.
FileSet Base() {
  FileSet s = ClientOf(24, 500, 10, 700);
  s.Ainfo = Anim(0, 1, 1);
  s.A = Cat({Header(1, 2), Frame(0, 3)});
  s.Ginfo = Cat({GraphicInfo(0, 10, 5, 4), GraphicInfo(1, 20, 7, 5)});
  s.G = Pattern(100, 6);
  return s;
}

struct Edge {
  const char* Name;
  std::function<void(FileSet&)> Apply;
  bool Merges;
};

void Graphic0(FileSet& s, uint32_t address, uint32_t length) {
  Put32(s.Ginfo, 4, address);
  Put32(s.Ginfo, 8, length);
}
void Frame0(FileSet& s, uint32_t graphic) { Put32(s.A, 20, graphic); }
void Animation0(FileSet& s, uint32_t address, uint32_t actionWord) {
  Put32(s.Ainfo, 4, address);
  Put32(s.Ainfo, 8, actionWord);
}

std::vector<Edge> Edges() {
  std::vector<Edge> e = {
      {"GraphicEndingExactlyAtTheEndOfG",
       [](FileSet& s) { Graphic0(s, 95, 5); }, true},
      {"GraphicOneBytePastTheEndOfG", [](FileSet& s) { Graphic0(s, 96, 5); },
       false},
      {"EmptyGraphicExactlyAtTheEndOfG",
       [](FileSet& s) { Graphic0(s, 100, 0); }, true},
      // Zero bytes are read from nowhere: any address will do.
      {"EmptyGraphicOneBytePastTheEndOfG",
       [](FileSet& s) { Graphic0(s, 101, 0); }, true},
      {"GraphicAddressAllOnes", [](FileSet& s) { Graphic0(s, 0xFFFFFFFF, 1); },
       false},
      {"EmptyGraphicAtAddressAllOnes",
       [](FileSet& s) { Graphic0(s, 0xFFFFFFFF, 0); }, true},
      {"GraphicLengthLargestPositive",
       [](FileSet& s) { Graphic0(s, 0, 0x7FFFFFFF); }, false},
      {"GraphicLengthAllOnes", [](FileSet& s) { Graphic0(s, 0, 0xFFFFFFFF); },
       false},
      {"GraphicLengthWholeFile", [](FileSet& s) { Graphic0(s, 0, 100); }, true},
      {"FrameShowingTheLastGraphicRecord", [](FileSet& s) { Frame0(s, 1); },
       true},
      {"FrameGraphicNumberAllOnes", [](FileSet& s) { Frame0(s, 0xFFFFFFFF); },
       false},
      // 40 x g fits 32 bits, 40 x g + 40 does not.
      {"FrameGraphicRecordEndPastFourGiB",
       [](FileSet& s) { Frame0(s, 107374182); }, false},
      {"AnimationAddressAllOnesWithoutActions",
       [](FileSet& s) { Animation0(s, 0xFFFFFFFF, 0x00010000); }, true},
      {"AnimationAddressAllOnesWithAnAction",
       [](FileSet& s) { Animation0(s, 0xFFFFFFFF, 1); }, false},
      {"AnimationAtTheEndOfAWithoutActions",
       [](FileSet& s) { Animation0(s, 30, 0); }, true},
      {"AnimationAtTheEndOfAWithAnAction",
       [](FileSet& s) { Animation0(s, 30, 1); }, false},
      {"ActionCountAllOnes", [](FileSet& s) { Animation0(s, 0, 0xFFFF); },
       false},
      {"FrameCountLargestPositive",
       [](FileSet& s) { Put32(s.A, 8, 0x7FFFFFFF); }, false},
      {"FrameCountBit31SetMeansNoFrames",
       [](FileSet& s) { Put32(s.A, 8, 0x80000000); }, true},
      {"ActionBlockEndingOneBytePastA", [](FileSet& s) { s.A.pop_back(); },
       false},
      {"UpdateGraphicIndexCutInsideTheLastRecord",
       [](FileSet& s) {
         Frame0(s, 1);
         s.Ginfo.pop_back();
       },
       false},
  };
  // An animation index of 0 to 11 bytes holds no record; 12 and 23 hold one.
  for (size_t n : {0, 1, 4, 8, 11, 12, 23})
    e.push_back({nullptr,
                 [n](FileSet& s) {
                   s.Ainfo.resize(n, 0x5A);
                   if (n >= 12)
                     s.Ainfo = Cat({Anim(0, 1, 1), Slice(s.Ainfo, 12, n - 12)});
                 },
                 true});
  return e;
}

TEST(Boundaries, EachMergesAsTheReferenceOrFailsWithNothingChanged) {
  const UpdatePaths p;
  for (const Edge& edge : Edges()) {
    FileSet set = Base();
    edge.Apply(set);
    const std::string what =
        edge.Name
            ? edge.Name
            : "AnimationIndexOf" + std::to_string(set.Ainfo.size()) + "Bytes";
    const Comparison run = CompareWithReference(set);
    EXPECT_EQ(!run.Reference.Error, edge.Merges) << what << " (reference pass)";
    ASSERT_TRUE(run.Tool.Opened) << what;
    EXPECT_EQ(run.Differences, "") << what;
    EXPECT_EQ(run.Tool.Merged, edge.Merges)
        << what << ": " << run.Tool.Error.value_or("merged");
    if (!run.Tool.Merged) {
      EXPECT_TRUE(SameClient(run.Tool.Files, set)) << what;
      EXPECT_TRUE(SameUpdateSet(run.Tool.Files, set)) << what;
    }
  }
}

}  // namespace
