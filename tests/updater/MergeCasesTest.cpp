// Hand-made update sets, each ending in the exact bytes of the four client
// archives: the worked example, the edge cases and the failures. A failure
// must leave the client archives byte-identical and the update set in place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "platform/Exceptions.h"
#include "tests/support/Fixture.h"
#include "tests/support/ReferencePass.h"
#include "updater/Updater.h"
#include "updater/messages/Explain.h"
#include "updater/messages/UpdateErrors.h"

namespace {

// Picks how a case is checked. ReadError wants an EReadError and UpdateError an EUpdateError whose
// window text is searched too. The reference pass only tells Merged from the other two, as it
// accepts an exception of any type there.
enum class Outcome { Merged, ReadError, UpdateError };

// One row of the table, run by both parameterized tests below. Make builds the input anew for each
// test, and Expect starts from a copy of that input, so it sets only the archives that change.
struct MergeCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* Name;
  std::function<FileSet()> Make;
  Outcome Expected;
  // The percentages reported, in order, one for each animation merged and rounded down: three
  // animations give 33, 66, 100. An animation that fails reports nothing, so a failure in the
  // first leaves this empty.
  std::vector<int32_t> Progress;
  // Expected client archives after a merge; for a failure, what differs
  // from the input (none: nothing).
  std::function<void(const FileSet& in, FileSet& out)> Expect;
  std::string MessagePart = "";  // for failures: a part of the message
};

// The worked example: one animation, one action of two frames that show the
// same graphic.
FileSet WorkedExample() {
  // Two animation records, 500 bytes of animation data, 10 graphic records and 700 bytes of
  // graphics. New graphics are therefore numbered from 10 and new data begins at 500 and 700.
  FileSet s = ClientOf(24, 500, 10, 700);
  s.Ainfo = Anim(0, 1, 1);
  s.A = Cat({Header(2, 2), Frame(3, 3), Frame(3, 4)});
  // Five records of 40 bytes, of which only number 3 has data: 50 bytes at address 100.
  for (uint32_t n = 0; n < 5; ++n)
    s.Ginfo = Cat({s.Ginfo, GraphicInfo(n, n == 3 ? 100 : 0, n == 3 ? 50 : 0,
                                        uint8_t(10 + n))});
  s.G = Pattern(200, 5);
  return s;
}

// Each frame gets a graphic of its own, even when two show the same one: graphic 3 is appended
// twice, as numbers 10 and 11 at addresses 700 and 750. The numbers are written out, so a case can
// use this only with the client sizes of WorkedExample.
void ExpectWorkedExample(const FileSet& in, FileSet& out) {
  Bytes anim = in.Ainfo;
  Put32(anim, 4, 500);
  out.Animeinfo = Cat({in.Animeinfo, anim});
  // The 20-byte action header is copied as it is. The two 10-byte frames after it begin with the
  // graphic number, which is rewritten.
  Bytes f1 = Slice(in.A, 20, 10), f2 = Slice(in.A, 30, 10);
  Put32(f1, 0, 10);
  Put32(f2, 0, 11);
  out.Anime = Cat({in.Anime, Slice(in.A, 0, 20), f1, f2});
  // Record 3 starts at 3 * 40 = 120.
  Bytes g1 = Slice(in.Ginfo, 120, 40), g2 = g1;
  Put32(g1, 0, 10);
  Put32(g1, 4, 700);
  Put32(g2, 0, 11);
  Put32(g2, 4, 750);
  out.Graphicinfo = Cat({in.Graphicinfo, g1, g2});
  out.Graphic = Cat({in.Graphic, Slice(in.G, 100, 50), Slice(in.G, 100, 50)});
}

// One frame selecting a graphic with no bytes at `address`, G.bin being 10
// bytes: nothing is read, so the address does not matter.
FileSet ZeroLengthAt(uint32_t address) {
  // Same client sizes as the worked example, so ExpectZeroLength can rely on 500, 10 and 700.
  FileSet s = ClientOf(24, 500, 10, 700);
  s.Ainfo = Anim(0, 1, 1);
  s.A = Cat({Header(1, 2), Frame(0, 3)});
  s.Ginfo = GraphicInfo(0, address, 0, 4);
  s.G = Pattern(10, 5);
  return s;
}

// 12 + 30 + 40 bytes appended; the graphic record carries the client data
// file's size as its address.
void ExpectZeroLength(const FileSet& in, FileSet& out) {
  // Leaves out.Graphic as the input has it. A case whose graphic does have bytes adds them itself
  // after calling this.
  Bytes anim = in.Ainfo;
  Put32(anim, 4, 500);
  out.Animeinfo = Cat({in.Animeinfo, anim});
  Bytes frame = Slice(in.A, 20, 10);
  Put32(frame, 0, 10);
  out.Anime = Cat({in.Anime, Slice(in.A, 0, 20), frame});
  Bytes graphic = in.Ginfo;
  Put32(graphic, 0, 10);
  Put32(graphic, 4, 700);
  out.Graphicinfo = Cat({in.Graphicinfo, graphic});
}

// The worked example's client with `tail` bytes after its whole records.
FileSet TornGraphicIndex(size_t tail) {
  // With a tail of 17 the index is 417 bytes: 10 whole records and a part of an eleventh.
  FileSet s = WorkedExample();
  s.Graphicinfo = Cat({s.Graphicinfo, Pattern(tail, 9)});
  return s;
}

// The worked example as it merges onto the client with its torn tail cut.
void ExpectWorkedExampleAfterCut(const FileSet& in, FileSet& out) {
  // The expected bytes are appended to the cut indexes, not to the torn ones. Dividing and
  // multiplying rounds down to whole records: 417 / 40 * 40 = 400, and 35 / 12 * 12 = 24.
  FileSet cut = in;
  cut.Animeinfo.resize(in.Animeinfo.size() / 12 * 12);
  cut.Graphicinfo.resize(in.Graphicinfo.size() / 40 * 40);
  ExpectWorkedExample(cut, out);
}

const MergeCase kCases[] = {
    {"WorkedExample",
     WorkedExample,
     Outcome::Merged,
     {100},
     ExpectWorkedExample},

    {"EmptyIndexWritesNothing",
     [] {
       FileSet s = WorkedExample();
       // One byte short of a 12-byte record, so there is no animation to merge and no progress to
       // report, yet the pass counts as merged and Finish still removes the set.
       s.Ainfo = Pattern(11, 9);
       return s;
     },
     Outcome::Merged,
     {},
     [](const FileSet&, FileSet&) {}},

    {"TwentyFiveByteIndexHoldsTwoRecords",
     [] {
       FileSet s = WorkedExample();
       // Byte 24 is no record; record 1 has no action.
       s.Ainfo =
           Cat({Anim(0, 1, 1), Anim(0xFFFFFFF0u, 0x00010000u, 6), Bytes{0xEE}});
       return s;
     },
     Outcome::Merged,
     {50, 100},
     [](const FileSet& in, FileSet& out) {
       // ExpectWorkedExample appends the whole update index it is given, so it gets the first
       // record alone. The second follows with address 500 + 20 + 2 * 10 = 540.
       FileSet one = in;
       one.Ainfo = Slice(in.Ainfo, 0, 12);
       ExpectWorkedExample(one, out);
       Bytes second = Slice(in.Ainfo, 12, 12);
       Put32(second, 4, 540);  // the data file's size: nothing follows it
       out.Animeinfo = Cat({out.Animeinfo, second});
     }},

    {"ActionCountIsTheLowHalfOfItsWord",
     [] {
       FileSet s = ClientOf(0, 0, 0, 0);
       // 01 00 01 00: one action; the next animation shares its data.
       s.Ainfo = Cat(
           {Anim(0, 0x00010001u, 1), Anim(0, 0x00010000u, 2), Anim(0, 1, 3)});
       // The second header claims five frames that are not there. A pass that took the whole word
       // as the count, 65537 instead of 1, would run into it and fail.
       s.A = Cat({Header(0, 4), Header(5, 5)});
       return s;
     },
     Outcome::Merged,
     {33, 66, 100},
     [](const FileSet& in, FileSet& out) {
       Bytes r0 = Slice(in.Ainfo, 0, 12), r1 = Slice(in.Ainfo, 12, 12),
             r2 = Slice(in.Ainfo, 24, 12);
       // The client starts empty, so record 0 lands at 0 and its 20 bytes move the end to 20.
       // Record 1 has no action and adds nothing, so record 2 gets 20 as well.
       Put32(r0, 4, 0);
       Put32(r1, 4, 20);
       Put32(r2, 4, 20);
       out.Animeinfo = Cat({r0, r1, r2});
       out.Anime = Cat({Slice(in.A, 0, 20), Slice(in.A, 0, 20)});
     }},

    {"ZeroAndNegativeFrameCountsAreFollowedByTheNextHeader",
     [] {
       FileSet s = ClientOf(12, 7, 1, 3);
       s.Ainfo = Anim(5, 3, 1);
       // The animation starts at byte 5, after filler. Its three headers end at 5 + 3 * 20 = 65,
       // where the one frame lies. Taking the count -1 as a large unsigned number would run past
       // the end of the data.
       s.A = Cat({Pattern(5, 2), Header(0, 3), Header(-1, 4), Header(1, 5),
                  Frame(0, 6)});
       s.Ginfo = GraphicInfo(77, 2, 4, 7);  // own number is never read
       s.G = Pattern(8, 8);
       return s;
     },
     Outcome::Merged,
     {100},
     [](const FileSet& in, FileSet& out) {
       Bytes r = in.Ainfo;
       Put32(r, 4, 7);
       out.Animeinfo = Cat({in.Animeinfo, r});
       Bytes f = Slice(in.A, 65, 10);
       Put32(f, 0, 1);
       // The 60 bytes of headers are carried over unchanged, the negative count included.
       out.Anime = Cat({in.Anime, Slice(in.A, 5, 60), f});
       Bytes g = in.Ginfo;
       Put32(g, 0, 1);
       Put32(g, 4, 3);
       out.Graphicinfo = Cat({in.Graphicinfo, g});
       out.Graphic = Cat({in.Graphic, Slice(in.G, 2, 4)});
     }},

    {"ZeroLengthGraphicSharesTheNextAddress",
     [] {
       FileSet s = ClientOf(0, 0, 25, 10);  // 1,000-byte graphic index
       s.Ainfo = Anim(0, 1, 1);
       s.A = Cat({Header(3, 2), Frame(1, 3), Frame(0, 4), Frame(1, 5)});
       s.Ginfo = Cat({GraphicInfo(0, 3, 6, 6), GraphicInfo(1, 0, 0, 7)});
       s.G = Pattern(9, 8);
       return s;
     },
     Outcome::Merged,
     {100},
     [](const FileSet& in, FileSet& out) {
       Bytes r = in.Ainfo;
       Put32(r, 4, 0);
       out.Animeinfo = r;
       Bytes f[3] = {Slice(in.A, 20, 10), Slice(in.A, 30, 10),
                     Slice(in.A, 40, 10)};
       Put32(f[0], 0, 25);
       Put32(f[1], 0, 26);
       Put32(f[2], 0, 27);
       out.Anime = Cat({Slice(in.A, 0, 20), f[0], f[1], f[2]});
       // Graphic records are appended in the order of the frames (1, 0, 1), not in that of the
       // update's index.
       Bytes g[3] = {Slice(in.Ginfo, 40, 40), Slice(in.Ginfo, 0, 40),
                     Slice(in.Ginfo, 40, 40)};
       // An address is the size of the client's graphic file at that moment. The first graphic
       // adds nothing to the 10 bytes, the second also starts at 10 and adds 6, and the third gets
       // 16.
       uint32_t address[3] = {10, 10, 16};
       for (int k = 0; k < 3; ++k) {
         Put32(g[k], 0, 25 + k);
         Put32(g[k], 4, address[k]);
       }
       out.Graphicinfo = Cat({in.Graphicinfo, g[0], g[1], g[2]});
       out.Graphic = Cat({in.Graphic, Slice(in.G, 3, 6)});
     }},

    // A graphic of no bytes is merged wherever its stale address points.
    {"ZeroLengthGraphicAddressPastTheGraphicFile",
     [] { return ZeroLengthAt(1000); },
     Outcome::Merged,
     {100},
     ExpectZeroLength},
    {"ZeroLengthGraphicAddressAtTheTopOf32Bits",
     [] { return ZeroLengthAt(0xFFFFFFFFu); },
     Outcome::Merged,
     {100},
     ExpectZeroLength},
    {"ZeroLengthGraphicAddressAtTheEndOfTheGraphicFile",
     [] { return ZeroLengthAt(10); },
     Outcome::Merged,
     {100},
     ExpectZeroLength},
    {"ZeroLengthGraphicAddressOnePastTheEnd",
     [] { return ZeroLengthAt(11); },
     Outcome::Merged,
     {100},
     ExpectZeroLength},
    {"OneByteGraphicEndingAtTheEndOfTheGraphicFile",
     [] {
       // The last address at which one byte still fits: 9 + 1 is the file's size of 10. Offset 8
       // of a graphic record holds its data length.
       FileSet s = ZeroLengthAt(9);
       Put32(s.Ginfo, 8, 1);
       return s;
     },
     Outcome::Merged,
     {100},
     [](const FileSet& in, FileSet& out) {
       ExpectZeroLength(in, out);
       out.Graphic = Cat({in.Graphic, Slice(in.G, 9, 1)});
     }},

    // A torn index tail after a sound record: cut off, then merged.
    {"TornGraphicIndexTailIsCutOff",
     [] { return TornGraphicIndex(17); },
     Outcome::Merged,
     {100},
     ExpectWorkedExampleAfterCut},
    {"TornAnimationIndexTailIsCutOff",
     [] {
       FileSet s = WorkedExample();
       // Two sound records (no actions), then 11 bytes.
       s.Animeinfo = Cat({Anim(0, 0, 1), Anim(499, 0, 2), Pattern(11, 3)});
       return s;
     },
     Outcome::Merged,
     {100},
     ExpectWorkedExampleAfterCut},
    {"IndexesHoldingOnlyATornTailAreCutToNothing",
     [] {
       // Both indexes are one torn record or less, so nothing remains of them after the cut and
       // graphic numbers start from 0.
       FileSet s = WorkedExample();
       s.Animeinfo = Pattern(5, 1);
       s.Graphicinfo = Pattern(39, 2);
       // A sixth record, at 5 * 40 = 200, with no bytes. Its address of 7 is stale and the
       // client's graphic file stays as it is.
       s.Ginfo = Cat({s.Ginfo, GraphicInfo(5, 7, 0, 1)});
       s.A = Cat({Header(1, 2), Frame(5, 3)});
       return s;
     },
     Outcome::Merged,
     {100},
     [](const FileSet& in, FileSet& out) {
       // The data files keep their 500 and 700 bytes though their indexes are now empty, so new
       // addresses still start there.
       Bytes anim = in.Ainfo;
       Put32(anim, 4, 500);
       out.Animeinfo = anim;
       Bytes frame = Slice(in.A, 20, 10);
       Put32(frame, 0, 0);
       out.Anime = Cat({in.Anime, Slice(in.A, 0, 20), frame});
       Bytes graphic = Slice(in.Ginfo, 200, 40);
       Put32(graphic, 4, 700);
       Put32(graphic, 0, 0);
       out.Graphicinfo = graphic;
     }},

    {"GraphicLargerThanTheTransferBufferIsCopiedWhole",
     [] {
       // The graphic leaves out the first and the last byte of the update file, so a copy shifted
       // by one byte shows. The client's own single byte puts the copies at 1 and 1 + 2000001 =
       // 2000002.
       FileSet s = ClientOf(0, 0, 0, 1);
       s.Ainfo = Anim(0, 1, 1);
       s.A = Cat({Header(2, 2), Frame(0, 3), Frame(0, 4)});
       s.Ginfo = GraphicInfo(0, 1, 2000001, 5);
       s.G = Pattern(2000003, 6);
       return s;
     },
     Outcome::Merged,
     {100},
     [](const FileSet& in, FileSet& out) {
       out.Animeinfo = in.Ainfo;
       Put32(out.Animeinfo, 4, 0);
       Bytes f1 = Slice(in.A, 20, 10), f2 = Slice(in.A, 30, 10);
       Put32(f2, 0, 1);
       out.Anime = Cat({Slice(in.A, 0, 20), f1, f2});
       Bytes g1 = in.Ginfo, g2 = in.Ginfo;
       Put32(g1, 4, 1);
       Put32(g2, 0, 1);
       Put32(g2, 4, 2000002);
       out.Graphicinfo = Cat({g1, g2});
       Bytes data = Slice(in.G, 1, 2000001);
       out.Graphic = Cat({in.Graphic, data, data});
     }},

    // Failures: nothing may change.
    {"GraphicNumberPastTheGraphicIndex",
     [] {
       // The update index has numbers 0 to 4, so 5 is the first that is missing. The frame before
       // it is sound, and whatever was merged for it must not remain.
       FileSet s = WorkedExample();
       s.A = Cat({Header(2, 2), Frame(3, 3), Frame(5, 4)});
       return s;
     },
     Outcome::ReadError,
     {},
     nullptr},

    {"GraphicNumberWhosePositionWrapsIn32Bits",
     [] {
       // 40 * 0x06666667 is 2^32 + 24: a 32-bit position would land on a
       // record that exists.
       FileSet s = WorkedExample();
       s.A = Cat({Header(1, 2), Frame(0x06666667u, 3)});
       return s;
     },
     Outcome::ReadError,
     {},
     nullptr},

    {"GraphicBytesPastTheGraphicFile",
     [] {
       FileSet s = WorkedExample();
       // Graphic 3 takes bytes 100 to 149 and so needs a file of 150 bytes. This one is a byte
       // short.
       s.G = Pattern(149, 5);
       return s;
     },
     Outcome::ReadError,
     {},
     nullptr},

    {"DataLengthWithBit31Set",
     [] {
       FileSet s = WorkedExample();
       // The length of graphic 3 becomes 2^31 + 50, which is negative as a signed 32-bit number.
       // It must neither pass as a small length nor be cut down to 50.
       Put32(s.Ginfo, 120 + 8, 0x80000032u);
       return s;
     },
     Outcome::ReadError,
     {},
     nullptr},

    {"ActionBlockCutShortByTheEndOfTheDataFile",
     [] {
       FileSet s = WorkedExample();
       // Leaves the header, the first frame and half of the second: 20 + 10 + 5.
       s.A.resize(35);
       return s;
     },
     Outcome::ReadError,
     {},
     nullptr},

    {"AnimationAddressPastTheDataFile",
     [] {
       FileSet s = WorkedExample();
       // The data file is 40 bytes long, so the animation starts beyond its end.
       s.Ainfo = Anim(41, 1, 1);
       return s;
     },
     Outcome::ReadError,
     {},
     nullptr},

    {"FailureInTheLastAnimationUndoesTheFirst",
     [] {
       FileSet s = WorkedExample();
       // The first two animations merge and report 33 and 66 before the third fails, so there is
       // appended data in all four archives to take back.
       s.Ainfo = Cat({Anim(0, 1, 1), Anim(0, 1, 2), Anim(1000, 1, 3)});
       return s;
     },
     Outcome::ReadError,
     {33, 66},
     nullptr},

    {"FailureAfterALargeGraphicReachedTheDisk",
     [] {
       // The first two animations append 1,500,000 bytes each. The third reads the action at byte
       // 30, whose frame names graphic 1 where the index holds only graphic 0.
       FileSet s = ClientOf(12, 3, 1, 2);
       s.Ainfo = Cat({Anim(0, 1, 1), Anim(0, 1, 2), Anim(30, 1, 3)});
       s.A = Cat({Header(1, 2), Frame(0, 3), Header(1, 4), Frame(1, 5)});
       s.Ginfo = GraphicInfo(0, 0, 1500000, 5);
       s.G = Pattern(1500000, 6);
       return s;
     },
     Outcome::ReadError,
     {33, 66},
     nullptr},

    // The cut bytes were never a record: a failed pass leaves the index at
    // its whole records.
    {"FailureAfterATornTailWasCut",
     [] {
       FileSet s = TornGraphicIndex(17);
       s.A = Cat({Header(2, 2), Frame(3, 3), Frame(5, 4)});
       return s;
     },
     Outcome::ReadError,
     {},
     [](const FileSet& in, FileSet& out) {
       out.Graphicinfo = Slice(in.Graphicinfo, 0, 400);
     }},

    {"TornAnimationIndexAfterADamagedRecord",
     [] {
       // A torn tail is cut only if the whole record before it is sound. Here the action's header
       // alone would end at 490 + 20 = 510, so the index is left as it is and the error names it.
       FileSet s = WorkedExample();
       // The last whole record's action lies past the 500-byte data file.
       s.Animeinfo = Cat({Anim(0, 0, 1), Anim(490, 1, 2), Pattern(1, 3)});
       return s;
     },
     Outcome::UpdateError,
     {},
     nullptr,
     "Animeinfo_puk3_2.bin"},

    // Its frame names the graphic one past the last of the index.
    {"TornAnimationIndexAfterARecordNamingAGraphicPastTheIndex",
     [] {
       // The action ends exactly at the end of the data file, 470 + 20 + 10 = 500, so the graphic
       // number is the only thing wrong with it.
       FileSet s = WorkedExample();
       Put32(s.Anime, 470 + 8, 1);  // one frame
       Put32(s.Anime, 490, 10);     // of graphic 10, of 10 records
       s.Animeinfo = Cat({Anim(0, 0, 1), Anim(470, 1, 2), Pattern(1, 3)});
       return s;
     },
     Outcome::UpdateError,
     {},
     nullptr,
     "Animeinfo_puk3_2.bin"},

    // The index's one whole record addresses bytes past the data file.
    {"TornGraphicIndexOfASingleDamagedRecord",
     [] {
       FileSet s = WorkedExample();
       // 690 + 20 = 710, ten bytes more than the client's graphic file has.
       s.Graphicinfo = Cat({GraphicInfo(0, 690, 20, 5), Pattern(7, 9)});
       return s;
     },
     Outcome::UpdateError,
     {},
     nullptr,
     "Graphicinfo_puk3_1.bin"},

    {"TornGraphicIndexAfterADamagedRecord",
     [] {
       FileSet s = TornGraphicIndex(10);
       // A graphic record's number must equal its position in the index, so this one is damaged
       // although its other fields are untouched.
       Put32(s.Graphicinfo, 9 * 40, 8);  // record 9 numbered 8
       return s;
     },
     Outcome::UpdateError,
     {},
     nullptr,
     "Graphicinfo_puk3_1.bin"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MergeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.Name; }

class MergeCases : public testing::TestWithParam<MergeCase> {};

// Uses EXPECT rather than ASSERT, so one run reports every archive that differs, each with its
// path.
void ExpectArchives(MemoryFileSystem& fs, const UpdatePaths& p,
                    const FileSet& want) {
  EXPECT_EQ(fs.Get(p.Client[TArchive::Animeinfo]), want.Animeinfo)
      << p.Client[TArchive::Animeinfo];
  EXPECT_EQ(fs.Get(p.Client[TArchive::Anime]), want.Anime)
      << p.Client[TArchive::Anime];
  EXPECT_EQ(fs.Get(p.Client[TArchive::Graphicinfo]), want.Graphicinfo)
      << p.Client[TArchive::Graphicinfo];
  EXPECT_EQ(fs.Get(p.Client[TArchive::Graphic]), want.Graphic)
      << p.Client[TArchive::Graphic];
}

TEST_P(MergeCases, EndsInTheExpectedBytes) {
  const MergeCase& c = GetParam();
  const FileSet in = c.Make();
  const UpdatePaths paths;
  MemoryFileSystem fs;
  in.PutInto(fs, paths);

  Updater updater(fs);
  ASSERT_TRUE(updater.Open());
  std::vector<int32_t> progress;
  auto run = [&] {
    updater.Merge([&](int32_t percent) { progress.push_back(percent); });
  };
  // Starts as the input, so a failure case without an Expect demands byte-identical archives.
  FileSet want = in;
  switch (c.Expected) {
    case Outcome::Merged:
      run();
      c.Expect(in, want);
      break;
    case Outcome::ReadError:
      EXPECT_THROW(run(), EReadError);
      // Most failures have no Expect, and calling an empty std::function would itself throw.
      if (c.Expect) c.Expect(in, want);
      break;
    case Outcome::UpdateError:
      // EXPECT_THROW would not give access to the message, so the exception is caught by hand. One
      // of another type leaves the test body and fails the test.
      try {
        run();
        ADD_FAILURE() << "no error";
      } catch (const EUpdateError& e) {
        EXPECT_NE(WindowText(e).find(c.MessagePart), std::string::npos)
            << WindowText(e);
      }
      break;
  }
  ExpectArchives(fs, paths, want);
  EXPECT_EQ(progress, c.Progress);

  if (c.Expected == Outcome::Merged) {
    // Merge leaves the update set in place, and only Finish deletes it. The archives were compared
    // before this call.
    updater.Finish();
    EXPECT_FALSE(fs.Has(paths.UpdateIndex()) ||
                 fs.Has(paths.Update[TArchive::Anime]) ||
                 fs.Has(paths.Update[TArchive::Graphicinfo]) ||
                 fs.Has(paths.Update[TArchive::Graphic]));
  } else {
    // The set must still hold its original bytes after a failure.
    EXPECT_EQ(updater.State(), Updater::TState::MergeFailed);
    EXPECT_EQ(fs.Get(paths.UpdateIndex()), in.Ainfo);
    EXPECT_EQ(fs.Get(paths.Update[TArchive::Anime]), in.A);
    EXPECT_EQ(fs.Get(paths.Update[TArchive::Graphicinfo]), in.Ginfo);
    EXPECT_EQ(fs.Get(paths.Update[TArchive::Graphic]), in.G);
  }
}

// The plain per-field pass agrees on every case, so that it can serve as the
// measure for generated sets.
TEST_P(MergeCases, ReferencePassAgrees) {
  const MergeCase& c = GetParam();
  const FileSet in = c.Make();
  const UpdatePaths paths;
  MemoryFileSystem fs;
  in.PutInto(fs, paths);
  std::vector<int32_t> progress;
  FileSet want = in;
  // Stands outside the check for an exception, so it must return normally even for a damaged
  // index. The error then has to come from ReferenceMerge.
  ReferenceRepair(fs, paths);
  if (c.Expected == Outcome::Merged) {
    ReferenceMerge(fs, paths, &progress);
    c.Expect(in, want);
  } else {
    EXPECT_ANY_THROW(ReferenceMerge(fs, paths, &progress));
    if (c.Expect) c.Expect(in, want);
  }
  // After a failure the reference pass, too, must have left the archives as they were, apart from
  // a torn tail it cut.
  ExpectArchives(fs, paths, want);
  EXPECT_EQ(progress, c.Progress);
}

// The empty prefix keeps the names short, as in MergeCases.ReferencePassAgrees/WorkedExample.
INSTANTIATE_TEST_SUITE_P(, MergeCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MergeCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
