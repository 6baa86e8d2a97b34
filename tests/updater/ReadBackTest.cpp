// A merge read back out of the client archives as a set: merged anywhere
// else, that set gives what the original set gives there, byte for byte,
// for sets of every shape the generator makes; a region that is not one
// merge's bytes (another program's bytes in it, sizes that do not meet its
// records) is refused.
#include <gtest/gtest.h>

#include "tests/support/GeneratedSet.h"
#include "tests/support/ReferencePass.h"
#include "updater/archive/ClientArchives.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/pass/ReadBack.h"

namespace {

FileSet Generated(uint64_t seed, int64_t frames, double emptyActions,
                  double zeroLength, int remainder) {
  SampleOptions o;
  o.Seed = seed;
  o.Frames = frames;
  o.ClientGraphics = 40;
  o.MaxActions = 4;
  o.EmptyActionFraction = emptyActions;
  o.EmptyAnimationFraction = emptyActions;
  o.ZeroLengthFraction = zeroLength;
  o.AinfoRemainder = remainder;
  return GeneratedSet(o);
}

FourSizes ClientSizes(MemoryFileSystem& fs, const UpdatePaths& p) {
  FourSizes s;
  for (TArchive k : kArchives) s[k] = int64_t(fs.Get(p.Client[k]).size());
  return s;
}

void PlaceSet(MemoryFileSystem& fs, const UpdatePaths& p, const FileSet& s) {
  for (TArchive k : kArchives) fs.Put(p.Update[k], s.Of({TSide::Update, k}));
}

// The region [from, to) of the client in fs, read back as a set.
FileSet ReadBack(MemoryFileSystem& fs, const UpdatePaths& p,
                 const FourSizes& from, const FourSizes& to) {
  const UpdatePaths out("/out");
  for (TArchive k : kArchives) fs.Put(out.Update[k], {});
  {
    OpenArchives client = OpenClientArchives(fs, p, fmOpenRead);
    PerArchive<std::unique_ptr<TStream>> files;
    PerArchive<TStream*> streams;
    for (TArchive k : kArchives) {
      files[k] = fs.OpenFile(out.Update[k], fmOpenReadWrite);
      streams[k] = files[k].get();
    }
    ReadBackSet(client.Files, p, from, to, streams);
  }
  FileSet set;
  for (TArchive k : kArchives)
    set.Of({TSide::Update, k}) = fs.Get(out.Update[k]);
  return set;
}

// The client archives of `client` after the plain pass merged `set`.
FileSet MergedInto(const FileSet& client, const FileSet& set) {
  MemoryFileSystem fs;
  const UpdatePaths p;
  client.PutInto(fs, p);
  PlaceSet(fs, p, set);
  ReferenceMerge(fs, p, nullptr);
  return Snapshot(fs, p);
}

struct Shape {
  const char* Name;
  double EmptyActions, ZeroLength;
  int Remainder;
};

class ReadBackTest : public ::testing::TestWithParam<Shape> {};

TEST_P(ReadBackTest, EachMergeReadBackMergesAsItsSetAnywhere) {
  const Shape& shape = GetParam();
  const FileSet pristine = Generated(11, 10, 0, 0, 0);
  const FileSet sets[] = {
      Generated(21, 300, shape.EmptyActions, shape.ZeroLength, shape.Remainder),
      Generated(22, 150, shape.EmptyActions, shape.ZeroLength, 0),
      Generated(23, 420, shape.EmptyActions, shape.ZeroLength,
                shape.Remainder)};
  MemoryFileSystem fs;
  const UpdatePaths p;
  pristine.PutInto(fs, p);
  std::vector<FourSizes> sizes = {ClientSizes(fs, p)};
  for (const FileSet& s : sets) {
    PlaceSet(fs, p, s);
    ReferenceMerge(fs, p, nullptr);
    sizes.push_back(ClientSizes(fs, p));
  }
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const FileSet back = ReadBack(fs, p, sizes[i], sizes[i + 1]);
    // Another start: the pristine client, where the original set lands
    // elsewhere than it did.
    EXPECT_TRUE(
        SameClient(MergedInto(pristine, back), MergedInto(pristine, sets[i])));
  }
  // The last two merges read back as one set: the two in turn.
  const FileSet both = ReadBack(fs, p, sizes[1], sizes[3]);
  EXPECT_TRUE(SameClient(MergedInto(pristine, both),
                         MergedInto(MergedInto(pristine, sets[1]), sets[2])));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ReadBackTest,
    ::testing::Values(Shape{"Plain", 0, 0, 0},
                      Shape{"EmptyActionsAndAnimations", 0.2, 0, 0},
                      Shape{"ZeroLengthGraphics", 0.02, 0.3, 0},
                      Shape{"StrayIndexBytes", 0.02, 0.01, 7}),
    [](const auto& info) { return std::string(info.param.Name); });

// Regions that are not what one merge (or merges in turn) left.
TEST(ReadBack, RefusesWhatNoMergeLeft) {
  const FileSet pristine = Generated(11, 10, 0, 0, 0);
  MemoryFileSystem fs;
  const UpdatePaths p;
  pristine.PutInto(fs, p);
  const FourSizes before = ClientSizes(fs, p);
  PlaceSet(fs, p, Generated(31, 200, 0.02, 0.01, 0));
  ReferenceMerge(fs, p, nullptr);
  const FourSizes after = ClientSizes(fs, p);
  using A = TArchive;
  struct Case {
    const char* Name;
    std::function<void(FourSizes& from, FourSizes& to)> Change;
    A Archive;
  };
  const Case cases[] = {
      {"one animation record short",
       [](FourSizes&, FourSizes& to) { to[A::Animeinfo] -= 12; }, A::Anime},
      {"one graphic record short",
       [](FourSizes&, FourSizes& to) { to[A::Graphicinfo] -= 40; }, A::Anime},
      {"graphic bytes short",
       [](FourSizes&, FourSizes& to) { to[A::Graphic] -= 1; }, A::Graphicinfo},
      {"action data begun one record late",
       [](FourSizes& from, FourSizes&) { from[A::Anime] += 20; }, A::Animeinfo},
      {"graphic records begun one late",
       [](FourSizes& from, FourSizes&) { from[A::Graphicinfo] += 40; },
       A::Anime},
      {"the pristine client's last animation taken in",
       [](FourSizes& from, FourSizes&) { from[A::Animeinfo] -= 12; },
       A::Animeinfo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FourSizes from = before, to = after;
    c.Change(from, to);
    try {
      ReadBack(fs, p, from, to);
      ADD_FAILURE() << "read back";
    } catch (const EUpdateError& e) {
      EXPECT_EQ(e.Id, TMsg::ReadBackNotAMerge);
      EXPECT_EQ(e.Values.at(0).Text(), p.Client[c.Archive]);
    }
  }
  // Another program's graphic appended between the merge and the next.
  Bytes& graphic = fs.Get(p.Client[A::Graphic]);
  graphic.insert(graphic.end(), 100, 0x5A);
  const FourSizes foreign = ClientSizes(fs, p);
  PlaceSet(fs, p, Generated(32, 50, 0, 0, 0));
  ReferenceMerge(fs, p, nullptr);
  EXPECT_THROW(ReadBack(fs, p, before, ClientSizes(fs, p)), EUpdateError);
  EXPECT_NO_THROW(ReadBack(fs, p, foreign, ClientSizes(fs, p)));
}

}  // namespace
