// A removal as the history tells it: its lines read back as written, what
// they make of the merges (the one taken out, those laid again and the
// merges that lay them, numbered as --history lists them), and the
// removal's refusals, each touching nothing.
#include <gtest/gtest.h>

#include "tests/support/GeneratedSet.h"
#include "tests/support/HistoryFixture.h"
#include "updater/Removal.h"
#include "updater/Updater.h"
#include "updater/messages/UpdateErrors.h"

namespace {

using K = HistoryEvent::TKind;

// Sizes and hashes both follow from n, so sets made from different n do not compare equal and a
// test can tell which one came back. Saved(2) has sizes 24, 40, 80 and 200, and hashes of
// 0x2222222222222222 plus the archive's number.
SetIdentity Saved(int64_t n) {
  SetIdentity s;
  s.Files = Sizes(12 * n, 20 * n, 40 * n, 100 * n);
  s.HasContent = true;
  for (TArchive k : kArchives) s.Content[k] = 0x1111111111111111u * n + int(k);
  return s;
}

// `to` is where the removed merge began and the client is cut back to, `at` where that merge
// ended, and `from` what the client held when the removal started. With merges ending at 1, 2, 3
// and 4, taking out the second gives 1, 2 and 4, and two saved sets.
HistoryEvent Removal(const FourSizes& to, const FourSizes& at,
                     const FourSizes& from, std::vector<SetIdentity> saved) {
  HistoryEvent e = Event(K::Remove, to, from, kSomeTime + 100);
  e.At = at;
  e.HasCut = true;
  for (TArchive k : kArchives) e.Cut[k] = 0xabcdef0000000000u + int(k);
  e.Saved = std::move(saved);
  e.Folder = "removal-x1";
  return e;
}

TEST(RemovalHistory, TheLineReadsBackAsWritten) {
  const HistoryEvent e = Removal(Sizes(1, 2, 3, 4), Sizes(5, 6, 7, 8),
                                 Sizes(9, 10, 11, 12), {Saved(1), Saved(2)});
  std::string line;
  AppendHistoryLine(e, line);
  HistoryEvent back;
  // The last character is the line end, which the parser is not given.
  ASSERT_TRUE(ParseHistoryLine(line.data(), line.size() - 1, &back)) << line;
  EXPECT_EQ(back.Kind, K::Remove);
  EXPECT_EQ(back.Sizes, e.Sizes);
  EXPECT_EQ(back.At, e.At);
  EXPECT_EQ(back.From, e.From);
  EXPECT_EQ(back.Cut.Values, e.Cut.Values);
  EXPECT_EQ(back.Folder, "removal-x1");
  ASSERT_EQ(back.Saved.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.Saved[i].Files, e.Saved[i].Files);
    EXPECT_EQ(back.Saved[i].Content.Values, e.Saved[i].Content.Values);
  }
  std::string end;
  AppendHistoryLine(Event(K::Removed), end);
  ASSERT_TRUE(ParseHistoryLine(end.data(), end.size() - 1, &back));
  EXPECT_EQ(back.Kind, K::Removed);
}

// Lists that do not hold four values a saved set, or a folder that is a
// path: never read as this version's removal.
TEST(RemovalHistory, ALineWhoseListsDisagreeIsNone) {
  const HistoryEvent e = Removal(Sizes(1, 2, 3, 4), Sizes(5, 6, 7, 8),
                                 Sizes(9, 10, 11, 12), {Saved(1), Saved(2)});
  std::string good;
  AppendHistoryLine(e, good);
  // Cuts off the checksum and the line end: a space, a #, sixteen hex digits and one line end make
  // 19 characters.
  const std::string body = good.substr(0, good.size() - 19);
  const struct {
    const char* Name;
    std::string From, To;
  } cases[] = {
      {"two saved, one listed", " saved=2", " saved=3"},
      {"a folder with a separator", " in=removal-x1", " in=../x"},
      {"no cut", " cut=", " cuts="},
  };
  for (const auto& c : cases) {
    std::string text = body;
    const size_t at = text.find(c.From);
    ASSERT_NE(at, std::string::npos) << c.Name;
    text.replace(at, c.From.size(), c.To);
    // The edited text gets a checksum of its own, so that the refusal has to come from the fields.
    // With the old one it could come from the sum alone.
    const uint64_t check = Fnv1a64Of(text.data(), text.size());
    char tail[24];
    std::snprintf(tail, sizeof tail, " #%016llx",
                  static_cast<unsigned long long>(check));
    text += tail;
    HistoryEvent back;
    // Either outcome will do: the line is not read at all, or it is read as some other kind. The
    // whole size is passed, as no line end was added.
    EXPECT_FALSE(ParseHistoryLine(text.data(), text.size(), &back) &&
                 back.Kind == K::Remove)
        << c.Name << ": " << text;
  }
}

// Merges one to four, each ending where the next begins.
std::vector<HistoryEvent> FourMerges() {
  std::vector<HistoryEvent> events;
  for (int64_t n = 0; n < 4; ++n) {
    // Sets 10 to 13, so that none equals the sets 3 and 4 which the removal saves. That lets a
    // test tell a first merge from one laid again.
    SetIdentity set = Saved(n + 10);
    events.push_back(MergeBegun(set, Sizes(n, n, n, n), kSomeTime + n));
    events.push_back(Event(K::Merged, Sizes(n + 1, n + 1, n + 1, n + 1)));
    events.push_back(Event(K::Deleted));
  }
  return events;
}

// Merge 2 ran from 1 to 2. Cutting back to 1 takes 3 and 4 off with it, and they are laid again
// from 1 to 2 and from 2 to 3. Once the removal has ended they answer to their old numbers.
TEST(RemovalHistory, TheMergesAfterTheOneTakenOutStandInTheirPlace) {
  std::vector<HistoryEvent> events = FourMerges();
  events.push_back(Removal(Sizes(1, 1, 1, 1), Sizes(2, 2, 2, 2),
                           Sizes(4, 4, 4, 4), {Saved(3), Saved(4)}));
  MergeHistory h = MergeHistory::Parse(HistoryText(events));
  ASSERT_TRUE(h.PendingRemoval());
  EXPECT_TRUE(h.Numbered(2)->Removed);
  EXPECT_TRUE(h.Numbered(2)->Undone);
  // Laid again: not standing, and not numbered while the removal lasts.
  EXPECT_EQ(h.Numbered(3), nullptr);
  EXPECT_EQ(h.Undoable(), h.Numbered(1));
  // The saved sets merged again.
  for (int64_t n = 0; n < 2; ++n) {
    h.Apply(MergeBegun(Saved(3 + n), Sizes(1 + n, 1 + n, 1 + n, 1 + n)));
    h.Apply(Event(K::Merged, Sizes(2 + n, 2 + n, 2 + n, 2 + n)));
    h.Apply(Event(K::Deleted));
  }
  h.Apply(Event(K::Removed));
  EXPECT_FALSE(h.PendingRemoval());
  for (int64_t n : {3, 4}) {
    const MergeRecord* m = h.Numbered(n);
    ASSERT_TRUE(m) << n;
    EXPECT_TRUE(m->LaidAgain) << n;
    // What it stands for: the merge first made, its time and its set.
    EXPECT_EQ(m->MergedTime(), kSomeTime + n - 1) << n;
    // Number 3 gives Saved(12), the set first merged, and not Saved(3), which was laid in its
    // place. Its start below is the new one, though: 1, where it first began at 2.
    EXPECT_EQ(m->MergedSet().Content.Values, Saved(n + 9).Content.Values);
    EXPECT_EQ(m->Start, Sizes(n - 2, n - 2, n - 2, n - 2)) << n;
    EXPECT_EQ(h.NumberOf(m), n);
  }
  EXPECT_EQ(h.Undoable(), h.Numbered(4));
  // Six merges have begun in this history, but the two that lay sets again take no numbers of
  // their own.
  EXPECT_EQ(h.Numbered(5), nullptr);
}

// The removal is forgotten right after its own line, with no merge begun in between, so 2, 3 and 4
// count as standing again.
TEST(RemovalHistory, GivenUpBeforeItsFirstCutTheMergesStand) {
  std::vector<HistoryEvent> events = FourMerges();
  events.push_back(Removal(Sizes(1, 1, 1, 1), Sizes(2, 2, 2, 2),
                           Sizes(4, 4, 4, 4), {Saved(3), Saved(4)}));
  events.push_back(Event(K::Forgotten));
  const MergeHistory h = MergeHistory::Parse(HistoryText(events));
  EXPECT_FALSE(h.PendingRemoval());
  for (int64_t n = 1; n <= 4; ++n) EXPECT_FALSE(h.Numbered(n)->Undone) << n;
  EXPECT_EQ(h.Undoable(), h.Numbered(4));
}

// The removal's refusals on a client of three merges: each says why, and
// nothing is written (archives, history, state folder).
TEST(RemovalHistory, RefusalsTouchNothing) {
  const char kFolder[] = "/state";
  const UpdatePaths p;
  const auto generated = [](uint64_t seed) {
    SampleOptions o;
    o.Seed = seed;
    o.Frames = 60;
    o.ClientGraphics = 20;
    o.MaxActions = 3;
    return GeneratedSet(o);
  };
  // Makes three merges through the real Updater, each with a new one, as an Updater merges only
  // once. Finish deletes the set, which makes room for the next seed's.
  const auto merged = [&] {
    auto fs = std::make_unique<MemoryFileSystem>();
    generated(1).PutInto(*fs, p);
    for (uint64_t seed : {0, 2, 3}) {
      // Seed 0 stands for the update set that came with the client from seed 1, so there is
      // nothing to put.
      if (seed) {
        const FileSet s = generated(seed);
        for (TArchive k : kArchives)
          fs->Put(p.Update[k], s.Of({TSide::Update, k}));
      }
      Updater u(*fs);
      u.HistoryFolder = kFolder;
      EXPECT_TRUE(u.Open());
      u.Merge(nullptr);
      u.Finish();
    }
    return fs;
  };
  const struct {
    const char* Name;
    std::function<void(MemoryFileSystem&)> Before;
    int64_t Number;
    TMsg Why;
  } cases[] = {
      {"no room for the saved sets",
       [](MemoryFileSystem& fs) { fs.Free = 1000; }, 1, TMsg::RemovalNoRoom},
      {"no such merge", [](MemoryFileSystem&) {}, 4, TMsg::RemovalNoSuchMerge},
      {"a merge taken out already",
       [&](MemoryFileSystem& fs) {
         MergeRemoval(fs, p, kFolder).Remove(2, false);
       },
       2, TMsg::RemovalGoneAlready},
      {"another program's bytes after the merges",
       [&](MemoryFileSystem& fs) {
         fs.Get(p.Client[TArchive::Graphic]).push_back(7);
       },
       1, TMsg::RemovalForeignBytes},
      {"another program's record in the middle",
       [&](MemoryFileSystem& fs) {
         Bytes& index = fs.Get(p.Client[TArchive::Animeinfo]);
         index[index.size() - 20] ^= 1;  // the last merge's end no longer
       },
       1, TMsg::RemovalOtherClient},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto fs = merged();
    c.Before(*fs);
    // Taken after the case's own change, so the comparison covers the refused calls alone.
    const std::map<std::string, Bytes> before = fs->Files;
    // The check and the removal itself must refuse for the same reason. They share one file
    // system, so a trace left by the first also fails the second.
    for (bool check : {true, false}) {
      try {
        MergeRemoval(*fs, p, kFolder).Remove(c.Number, check);
        ADD_FAILURE() << "not refused";
      } catch (const EUpdateError& e) {
        EXPECT_EQ(e.Id, c.Why) << NameOf(e.Id);
      }
      EXPECT_EQ(fs->Files, before) << (check ? "check" : "removal");
    }
  }
}

}  // namespace
