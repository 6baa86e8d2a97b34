// The history's text: each line and its check, the dates, what a sequence
// of events leaves to finish, a torn or garbled last line, and the file's
// name for a client folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "tests/support/HistoryFixture.h"
#include "updater/history/ContentHash.h"
#include "updater/history/MergeHistory.h"
#include "updater/text/Hex.h"
#include "updater/text/Times.h"

namespace {

using K = HistoryEvent::TKind;

SetIdentity SomeSet() {
  SetIdentity s;
  s.Files = Sizes(12, 30, 40, 10);
  s.IndexHash = 0x9f2c41d07be35a18u;
  return s;
}

bool SameEvent(const HistoryEvent& a, const HistoryEvent& b) {
  return a.Kind == b.Kind && a.Time == b.Time && a.Folder == b.Folder &&
         a.Set == b.Set && a.Sizes == b.Sizes && a.From == b.From &&
         a.HasClient == b.HasClient && a.Client == b.Client &&
         a.Set.HasContent == b.Set.HasContent && a.Set.Content == b.Set.Content;
}

HistoryEvent WithContent(HistoryEvent e) {
  e.Set.HasContent = true;
  e.Set.Content.Values = {0x0123456789abcdefu, 0, UINT64_MAX,
                          0xfedcba9876543210u};
  return e;
}

std::string Line(const HistoryEvent& e) {
  std::string text;
  AppendHistoryLine(e, text);
  return text;
}

HistoryEvent WithClient(HistoryEvent e) {
  e.HasClient = true;
  e.Client = 0x0123456789abcdefu;
  return e;
}

bool Parse(const std::string& line, HistoryEvent* e) {
  // Without its newline, as a file's line is handed over.
  return ParseHistoryLine(line.data(), line.size() - 1, e);
}

TEST(HistoryLine, EachEventReadsBackAsWritten) {
  HistoryEvent folder = Event(K::Folder);
  folder.Folder = "/home/player/My Game #2/客户端";
  const HistoryEvent events[] = {
      folder,
      MergeBegun(SomeSet(), Sizes(24, 500, 400, 700)),
      Event(K::Merged, Sizes(36, 530, 440, 710)),
      Event(K::Deleted),
      Event(K::Recovered),
      Event(K::Undo, Sizes(24, 500, 400, 700), Sizes(36, 530, 440, 710)),
      Event(K::Undone),
      // Sizes past 4 GiB and a date far ahead.
      MergeBegun(SomeSet(), Sizes(5000000000, 0, 1, INT64_MAX), 4102444800),
      WithClient(MergeBegun(SomeSet(), Sizes(24, 500, 400, 700))),
      WithContent(WithClient(MergeBegun(SomeSet(), Sizes(24, 500, 400, 700)))),
      WithContent(MergeBegun(SomeSet(), Sizes(24, 500, 400, 700))),
      WithClient(
          Event(K::Undo, Sizes(24, 500, 400, 700), Sizes(36, 530, 440, 710))),
      Event(K::Forgotten),
  };
  for (const HistoryEvent& e : events) {
    const std::string line = Line(e);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    HistoryEvent back;
    ASSERT_TRUE(Parse(line, &back)) << line;
    EXPECT_TRUE(SameEvent(back, e)) << line;
  }
}

TEST(HistoryLine, ReadsAsAPersonWouldWriteIt) {
  const std::string begun =
      "2023-11-14T22:13:20Z merge set=9f2c41d07be35a18 files=12,30,40,10 "
      "start=24,500,400,700 #";
  const std::string line =
      Line(MergeBegun(SomeSet(), Sizes(24, 500, 400, 700)));
  EXPECT_EQ(line.substr(0, begun.size()), begun);
  EXPECT_EQ(line.size(), begun.size() + 16 + 1);
  // A line break in a folder's name would end the line.
  HistoryEvent folder = Event(K::Folder);
  folder.Folder = "a\nb\rc";
  EXPECT_NE(Line(folder).find("path=a?b?c #"), std::string::npos);
}

// Any one byte changed, and any line cut short, fails the line's check.
TEST(HistoryLine, AGarbledOrTornLineIsNoLine) {
  const std::string line =
      Line(Event(K::Undo, Sizes(24, 500, 400, 700), Sizes(36, 530, 440, 710)));
  HistoryEvent e;
  for (size_t at = 0; at + 1 < line.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string garbled = line;
      garbled[at] = char(garbled[at] ^ (1 << bit));
      EXPECT_FALSE(Parse(garbled, &e)) << "byte " << at << " bit " << bit;
    }
    EXPECT_FALSE(ParseHistoryLine(line.data(), at, &e)) << "cut at " << at;
  }
  // A carriage return before the newline (an editor's) is no change.
  std::string crlf = line;
  crlf.insert(crlf.size() - 1, "\r");
  EXPECT_TRUE(Parse(crlf, &e));
}

TEST(HistoryLine, AnEventOfALaterVersionIsSoundButUnknown) {
  // Written with this version's check, as a later version would.
  std::string text = "2023-11-14T22:13:20Z compacted keep=3";
  text += " #" + Hex64(Fnv1a64Of(text.data(), text.size())) + "\n";
  HistoryEvent e;
  ASSERT_TRUE(Parse(text, &e));
  EXPECT_EQ(e.Kind, K::Unknown);
}

// A later version may add fields to a line: they are passed over. Words
// that are no fields still fail the line.
TEST(HistoryLine, FieldsOfALaterVersionArePassedOver) {
  const std::string known = "2023-11-14T22:13:20Z merged end=36,530,440,710";
  for (const auto& [rest, sound] :
       std::vector<std::pair<std::string, bool>>{{" size=9 why=a=b", true},
                                                 {" junk", false},
                                                 {"  x=1", false},
                                                 {" =1", false}}) {
    std::string text = known + rest;
    text += " #" + Hex64(Fnv1a64Of(text.data(), text.size())) + "\n";
    HistoryEvent e;
    EXPECT_EQ(Parse(text, &e), sound) << rest;
    if (sound) {
      EXPECT_EQ(e.Kind, K::Merged);
    }
  }
}

// A list's count is its own: this version reads lists of one value per
// archive; a sound line whose lists are longer (a later format's, with more
// archives) or shorter is no line of this version's, but no torn or
// garbled line either: it is kept as sound, while a list that is no list
// fails the line.
TEST(HistoryLine, ListsOfAnotherCountAreALaterVersions) {
  const std::string sums4 =
      "0000000000000001,0000000000000002,0000000000000003,00000000000000ff";
  const struct {
    std::string Text;
    bool Sound;
    K Kind;
  } cases[] = {
      {"merged end=36,530,440,710", true, K::Merged},
      {"merged end=36,530,440,710,9", true, K::Unknown},
      {"merged end=36,530,440", true, K::Unknown},
      {"merged end=36", true, K::Unknown},
      {"merge set=9f2c41d07be35a18 files=12,30,40,10,5 start=24,500,400,700,1",
       true, K::Unknown},
      {"merge set=9f2c41d07be35a18 files=12,30,40,10 start=24,500,400,700 "
       "sums=" +
           sums4 + ",0000000000000004",
       true, K::Unknown},
      {"merge set=9f2c41d07be35a18 files=12,30,40,10 start=24,500,400,700 "
       "sums=0000000000000001,0000000000000002,0000000000000003",
       true, K::Unknown},
      {"undo from=36,530,440,710,1 to=24,500,400,700,0", true, K::Unknown},
      {"merged end=36,530,,710", false, K::Unknown},
      {"merged end=36,530,440,710,", false, K::Unknown},
      {"merged end=", false, K::Unknown},
      {"merged end=36,530,440,-710", false, K::Unknown},
      {"merge set=9f2c41d07be35a18 files=12,30,40,10 start=24,500,400,700 "
       "sums=" +
           sums4 + ",00000000000004",
       false, K::Unknown},
  };
  for (const auto& c : cases) {
    std::string text = "2023-11-14T22:13:20Z " + c.Text;
    text += " #" + Hex64(Fnv1a64Of(text.data(), text.size())) + "\n";
    HistoryEvent e;
    ASSERT_EQ(Parse(text, &e), c.Sound) << c.Text;
    if (!c.Sound) continue;
    EXPECT_EQ(e.Kind, c.Kind) << c.Text;
    EXPECT_EQ(e.Time, 1700000000) << c.Text;
  }
  // Last in a history, such a line stays part of its sound length: a run
  // appends after it rather than cutting it off as torn.
  std::string later = "2023-11-14T22:13:21Z merged end=36,530,440,710,9";
  later += " #" + Hex64(Fnv1a64Of(later.data(), later.size())) + "\n";
  const std::string text =
      HistoryText({MergeBegun(SomeSet(), Sizes(24, 500, 400, 700))}) + later;
  const MergeHistory h = MergeHistory::Parse(text);
  EXPECT_EQ(h.SoundLength(), int64_t(text.size()));
  EXPECT_EQ(h.Pending(), MergeHistory::TPending::CutMerge);
}

// The content sums of a merge's set: XXH64 on the start line, as earlier
// versions wrote them; XXH3 on the end line, as this one writes them. A
// line without them proves nothing of the files' content; a garbled list
// fails the line; a later field after them is passed over.
TEST(HistoryLine, TheSetsContentSumsAreOptional) {
  const std::string start =
      "2023-11-14T22:13:20Z merge set=9f2c41d07be35a18 files=12,30,40,10 "
      "start=24,500,400,700";
  const std::string end = "2023-11-14T22:13:21Z merged end=36,530,440,710";
  const std::string list =
      "=0000000000000001,0000000000000002,0000000000000003,00000000000000ff";
  const std::string garbled =
      "=0000000000000001;0000000000000002;0000000000000003;00000000000000ff";
  const struct {
    std::string Text;
    bool Sound, HasContent;
    TSum Sum;
  } cases[] = {
      {start, true, false, TSum::Xxh64},
      {start + " sums" + list, true, true, TSum::Xxh64},
      {start + " sums" + list + " later=1", true, true, TSum::Xxh64},
      {start + " sums" + garbled, false, false, TSum::Xxh64},
      {end, true, false, TSum::Xxh3},
      {end + " content=00000000000000aa xxh3" + list, true, true, TSum::Xxh3},
      {end + " xxh3" + list + " later=1", true, true, TSum::Xxh3},
      {end + " xxh3" + garbled, false, false, TSum::Xxh3},
  };
  for (const auto& c : cases) {
    std::string text = c.Text;
    text += " #" + Hex64(Fnv1a64Of(text.data(), text.size())) + "\n";
    HistoryEvent e;
    ASSERT_EQ(Parse(text, &e), c.Sound) << c.Text;
    if (!c.Sound) continue;
    EXPECT_EQ(e.Set.HasContent, c.HasContent) << c.Text;
    if (e.Kind == K::Merge) {
      EXPECT_EQ(e.Set, SomeSet()) << c.Text;  // told apart as before
    }
    if (c.HasContent) {
      EXPECT_EQ(e.Set.Sum, c.Sum) << c.Text;
      EXPECT_EQ(e.Set.Content.Values, (std::array<uint64_t, 4>{1, 2, 3, 0xff}));
    }
  }
  // Written by this version, the end line's sums read back as written, and
  // the history gives them to the merge they end.
  HistoryEvent merged = WithContent(Event(K::Merged));
  merged.Set.Sum = TSum::Xxh3;
  merged.Sizes = Sizes(36, 530, 440, 710);
  HistoryEvent back;
  ASSERT_TRUE(Parse(Line(merged), &back));
  EXPECT_TRUE(SameEvent(back, merged));
  EXPECT_EQ(back.Set.Sum, TSum::Xxh3);
  const MergeHistory h = MergeHistory::Parse(
      HistoryText({MergeBegun(SomeSet(), Sizes(24, 500, 400, 700))}) +
      Line(merged));
  ASSERT_EQ(h.Merges().size(), 1u);
  EXPECT_TRUE(h.Merges()[0].Set.HasContent);
  EXPECT_EQ(h.Merges()[0].Set.Sum, TSum::Xxh3);
  EXPECT_EQ(h.Merges()[0].Set.Content, merged.Set.Content);
  EXPECT_EQ(h.Merges()[0].Set, SomeSet());
}

// The hashes of a whole file: the published values of both constructions,
// and the same value however the bytes arrive.
TEST(ContentHash, AFilesBytesHowEverTheyArrive) {
  EXPECT_EQ(ContentHash(TSum::Xxh64).Value(), 0xEF46DB3751D8E999u);
  ContentHash abc(TSum::Xxh64);
  abc.Add("abc", 3);
  EXPECT_EQ(abc.Value(), 0x44BC2CF5AD770999u);
  EXPECT_EQ(ContentHash(TSum::Xxh3).Value(), 0x2D06800538D394C2u);
  // Long enough for every stage of both: stripes, blocks, the tail.
  std::vector<uint8_t> bytes(5000);
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = uint8_t(k * 37 + 11);
  for (TSum sum : {TSum::Xxh64, TSum::Xxh3}) {
    ContentHash whole(sum);
    whole.Add(bytes.data(), bytes.size());
    for (size_t first : {1, 7, 31, 32, 33, 64, 100, 1024, 4999}) {
      ContentHash pieces(sum);
      pieces.Add(bytes.data(), first);
      for (size_t at = first; at < bytes.size(); at += 77)
        pieces.Add(bytes.data() + at, std::min<size_t>(77, bytes.size() - at));
      EXPECT_EQ(pieces.Value(), whole.Value()) << first;
    }
    // One byte changed, or one more, is another file.
    std::vector<uint8_t> other = bytes;
    other[150] ^= 1;
    ContentHash changed(sum), longer(sum);
    changed.Add(other.data(), other.size());
    longer.Add(bytes.data(), bytes.size());
    longer.Add("", 1);
    EXPECT_NE(changed.Value(), whole.Value());
    EXPECT_NE(longer.Value(), whole.Value());
  }
  ContentHash one(TSum::Xxh64), three(TSum::Xxh3);
  one.Add(bytes.data(), bytes.size());
  three.Add(bytes.data(), bytes.size());
  EXPECT_NE(one.Value(), three.Value());
}

TEST(HistoryDates, CalendarDatesBothWays) {
  const struct {
    int64_t Time;
    const char* Text;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1969-12-31T23:59:59Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {951868799, "2000-02-29T23:59:59Z"},
      {1709164800, "2024-02-29T00:00:00Z"},
      {253402300799, "9999-12-31T23:59:59Z"},
      {1700000000, "2023-11-14T22:13:20Z"},
      {4107542399, "2100-02-28T23:59:59Z"},
      {4107542400, "2100-03-01T00:00:00Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatUtc(c.Time), c.Text);
    int64_t back = 0;
    EXPECT_TRUE(ParseUtc(c.Text, 20, &back)) << c.Text;
    EXPECT_EQ(back, c.Time) << c.Text;
  }
  // Days a month does not have are no dates: 30 February, 29 February of
  // a year that is not a leap year (2100 is not), 31 April.
  for (const char* bad :
       {"2023-13-14T22:13:20Z", "2023-11-14T24:13:20Z", "2023-11-14 22:13:20Z",
        "2023-11-14T22:13:2xZ", "2023-11-00T22:13:20Z", "2025-02-30T00:00:00Z",
        "2023-02-29T12:00:00Z", "2100-02-29T00:00:00Z", "2024-04-31T00:00:00Z",
        "2023-00-10T00:00:00Z"}) {
    int64_t t;
    EXPECT_FALSE(ParseUtc(bad, 20, &t)) << bad;
  }
}

// What a history says is left to finish, after each kind of sequence.
TEST(HistoryModel, WhatTheLastEventsLeaveToFinish) {
  using P = MergeHistory::TPending;
  const FourSizes a = Sizes(24, 500, 400, 700), b = Sizes(36, 530, 440, 710),
                  c = Sizes(48, 560, 480, 720);
  const HistoryEvent m1 = MergeBegun(SomeSet(), a),
                     m2 = MergeBegun(SomeSet(), b);
  const HistoryEvent end1 = Event(K::Merged, b), end2 = Event(K::Merged, c);
  const HistoryEvent deleted = Event(K::Deleted);
  const struct {
    const char* Name;
    std::vector<HistoryEvent> Events;
    P Pending;
    int Undoable;  // which merge an undo removes; -1: none
    std::vector<bool> Undone;
  } cases[] = {
      {"nothing", {}, P::None, -1, {}},
      {"a pass begun", {m1}, P::CutMerge, -1, {false}},
      {"a pass ended", {m1, end1}, P::NotDeleted, 0, {false}},
      {"its set deleted", {m1, end1, deleted}, P::None, 0, {false}},
      {"a cut pass settled", {m1, Event(K::Recovered)}, P::None, -1, {false}},
      {"a cut pass settled, then merged again",
       {m1, Event(K::Recovered), MergeBegun(SomeSet(), a), end1, deleted},
       P::None,
       1,
       {false, false}},
      {"two merges",
       {m1, end1, deleted, m2, end2, deleted},
       P::None,
       1,
       {false, false}},
      {"an undo begun",
       {m1, end1, deleted, m2, end2, deleted, Event(K::Undo, b, c)},
       P::CutUndo,
       1,
       {false, false}},
      {"the second undone",
       {m1, end1, deleted, m2, end2, deleted, Event(K::Undo, b, c),
        Event(K::Undone)},
       P::None,
       0,
       {false, true}},
      {"both undone",
       {m1, end1, deleted, m2, end2, deleted, Event(K::Undo, b, c),
        Event(K::Undone), Event(K::Undo, a, b), Event(K::Undone)},
       P::None,
       -1,
       {true, true}},
      {"an undo whose sizes are not the last merge's",
       {m1, end1, deleted, Event(K::Undo, a, c), Event(K::Undone)},
       P::None,
       0,
       {false}},
      {"an end without a beginning", {end1}, P::None, -1, {}},
      {"a deletion without an end", {m1, deleted}, P::CutMerge, -1, {false}},
  };
  for (const auto& c : cases) {
    const MergeHistory h = MergeHistory::Parse(HistoryText(c.Events));
    EXPECT_EQ(h.Pending(), c.Pending) << c.Name;
    int undoable = -1;  // its place among the merges (a deque's elements
                        // lie in blocks of their own: no pointer arithmetic)
    for (size_t k = 0; k < h.Merges().size(); ++k)
      if (&h.Merges()[k] == h.Undoable()) undoable = int(k);
    EXPECT_EQ(undoable, c.Undoable) << c.Name;
    ASSERT_EQ(h.Merges().size(), c.Undone.size()) << c.Name;
    for (size_t k = 0; k < c.Undone.size(); ++k)
      EXPECT_EQ(h.Merges()[k].Undone, c.Undone[k]) << c.Name << " " << k;
  }
}

// A history cut anywhere (a torn last write) or with its last line
// garbled reads as the lines before it; a line whole but for its newline
// counts. The sound length says where the next line goes, and whether a
// newline must come first.
TEST(HistoryModel, ATornOrGarbledLastLineIsIgnored) {
  const std::vector<HistoryEvent> events = {
      MergeBegun(SomeSet(), Sizes(24, 500, 400, 700)),
      Event(K::Merged, Sizes(36, 530, 440, 710)), Event(K::Deleted)};
  const std::string text = HistoryText(events);
  std::vector<size_t> ends;  // where each line ends
  for (size_t k = 0; k < text.size(); ++k)
    if (text[k] == '\n') ends.push_back(k + 1);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    size_t whole = 0;  // lines whole, their newline aside
    while (whole < ends.size() && ends[whole] - 1 <= cut) ++whole;
    const MergeHistory torn = MergeHistory::Parse(text.substr(0, cut));
    const MergeHistory expected = MergeHistory::Parse(HistoryText(
        std::vector<HistoryEvent>(events.begin(), events.begin() + whole)));
    EXPECT_EQ(torn.Pending(), expected.Pending()) << cut;
    EXPECT_EQ(torn.Merges().size(), expected.Merges().size()) << cut;
    const size_t sound = whole ? std::min(ends[whole - 1], cut) : 0;
    EXPECT_EQ(torn.SoundLength(), int64_t(sound)) << cut;
    EXPECT_EQ(torn.EndsInNewline(), !whole || ends[whole - 1] <= cut) << cut;
  }
  std::string garbled = text;
  garbled[ends[1] + 5] ^= 0x20;  // in the last line
  const MergeHistory h = MergeHistory::Parse(garbled);
  EXPECT_EQ(h.Pending(), MergeHistory::TPending::NotDeleted);
  EXPECT_EQ(h.SoundLength(), int64_t(ends[1]));
}

// Read in pieces of any size, a history says the same; a line far longer
// than any of ours is passed over without being kept.
TEST(HistoryModel, ReadInPiecesAndPastOverlongLines) {
  const std::string text = HistoryText(
      {MergeBegun(SomeSet(), Sizes(24, 500, 400, 700)),
       Event(K::Merged, Sizes(36, 530, 440, 710)), Event(K::Deleted),
       MergeBegun(SomeSet(), Sizes(36, 530, 440, 710))});
  const std::string junk(3 * HistoryParser::kMaxLine, 'x');
  const std::string withJunk = "not a line of ours\n" + junk + "\n" + text;
  for (size_t piece : {size_t(1), size_t(7), size_t(4096)}) {
    MergeHistory h;
    HistoryParser parser(h);
    for (size_t at = 0; at < withJunk.size(); at += piece)
      parser.Add(withJunk.data() + at, std::min(piece, withJunk.size() - at));
    parser.End();
    EXPECT_EQ(h.Pending(), MergeHistory::TPending::CutMerge) << piece;
    EXPECT_EQ(h.Merges().size(), 2u) << piece;
    EXPECT_EQ(h.SoundLength(), int64_t(withJunk.size())) << piece;
  }
}

// A history of more merges than are kept: the latest are there to undo,
// the earlier ones counted.
TEST(HistoryModel, KeepsTheLatestMergesOfALongHistory) {
  std::vector<HistoryEvent> events;
  const size_t n = MergeHistory::kMaxMerges + 10;
  for (size_t k = 0; k < n; ++k) {
    const int64_t at = int64_t(k) * 12;
    events.push_back(MergeBegun(SomeSet(), Sizes(at, 0, 0, 0)));
    events.push_back(Event(K::Merged, Sizes(at + 12, 0, 0, 0)));
    events.push_back(Event(K::Deleted));
  }
  const MergeHistory h = MergeHistory::Parse(HistoryText(events));
  EXPECT_EQ(h.Merges().size(), MergeHistory::kMaxMerges);
  EXPECT_EQ(h.EarlierMerges(), 10);
  ASSERT_NE(h.Undoable(), nullptr);
  EXPECT_EQ(h.Undoable()->End.Values[0], int64_t(n) * 12);
}

TEST(HistoryFileNames, OneFilePerClientFolder) {
  const struct {
    const char* A;
    const char* B;
    bool Caseless;
    bool Same;
  } cases[] = {
      {"/home/u/game", "/home/u/game", false, true},
      {"/home/u/game", "/home/u/game2", false, false},
      {"/home/u/Game", "/home/u/game", false, false},
      {"D:\\Game", "d:\\game", true, true},
      {"D:\\Game", "D:\\Game2", true, false},
      // The readable part alone would be the same for these.
      {"/home/u/a b", "/home/u/a_b", false, false},
      {"/游戏/一", "/游戏/二", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        HistoryFileName(c.A, c.Caseless) == HistoryFileName(c.B, c.Caseless),
        c.Same)
        << c.A << " " << c.B;
}

TEST(HistoryFileNames, EndWithTheFolderReadablyAndAHash) {
  const std::string name = HistoryFileName("/home/u/My Game (2)", false);
  EXPECT_EQ(name.substr(0, name.size() - 21), "home_u_My_Game_2");
  EXPECT_EQ(name.substr(name.size() - 4), ".log");
  // The last 40 characters of a longer one.
  const std::string longer = HistoryFileName(
      "/a-very-long-folder-name-that-goes-on/and-on/and-on/game", false);
  EXPECT_EQ(longer.substr(0, longer.size() - 21),
            "der-name-that-goes-on_and-on_and-on_game");
  const std::string chinese = HistoryFileName("C:\\游戏\\魔力", true);
  EXPECT_EQ(chinese.substr(0, chinese.size() - 21), "c");
  for (char ch : chinese) EXPECT_TRUE(ch > 0 && ch != ' ') << chinese;
}

}  // namespace
