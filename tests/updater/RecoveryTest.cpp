// The decisions a run takes from the history before it merges or undoes:
// a table of histories, update sets and client sizes, and what each leads
// to. Nothing here touches a file.
#include <gtest/gtest.h>

#include "tests/support/HistoryFixture.h"
#include "updater/history/Recovery.h"

namespace {

using K = HistoryEvent::TKind;
using A = RecoveryPlan::TAction;
using Why = Refusal::TWhy;

SetIdentity SetOf(uint64_t hash) {
  SetIdentity s;
  s.Files = Sizes(12, 30, 40, 10);
  s.IndexHash = hash;
  return s;
}

const SetIdentity kSet = SetOf(1), kOther = SetOf(2);
const FourSizes kStart = Sizes(24, 500, 400, 700);
// What kSet appends to each archive, and where a merge of it ends.
const FourSizes kFigures = Sizes(12, 30, 40, 10);
const FourSizes kEnd = Sizes(36, 530, 440, 710);

// Fingerprints of clients: the one the decisions are shown is this one.
const uint64_t kThisClient = 0x1111, kOtherClient = 0x2222;
HistoryEvent Fingerprinted(HistoryEvent e, uint64_t client) {
  e.HasClient = true;
  e.Client = client;
  return e;
}
// The fingerprint asked for is that of the archives at the sizes the pass
// or undo began with.
bool IsThisClient(const FourSizes&, uint64_t fingerprint) {
  return fingerprint == kThisClient;
}

MergeHistory History(const std::vector<HistoryEvent>& events) {
  return MergeHistory::Parse(HistoryText(events));
}

struct RecoveryCase {
  const char* Name;
  std::vector<HistoryEvent> Events;
  SetIdentity Present;
  FourSizes Now;
  A Without;  // the plan without the set's figures
  A With;     // and with them
  FourSizes CutTo;
  Why Refused;
  int Archive;  // the one named by a refusal; -1: none
};

const RecoveryCase kRecoveryCases[] = {
    {"no history", {}, kSet, kStart, A::Merge, A::Merge, {}, Why::None, -1},
    {"the last merge complete",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted)},
     kSet,
     kEnd,
     A::Merge,
     A::Merge,
     {},
     Why::None,
     -1},
    {"a cut pass that wrote nothing",
     {MergeBegun(kSet, kStart)},
     kSet,
     kStart,
     A::CutBack,
     A::CutBack,
     kStart,
     Why::None,
     -1},
    {"a cut pass partway",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 520, 440, 710),
     A::NeedFigures,
     A::CutBack,
     kStart,
     Why::None,
     -1},
    {"a cut pass with all on disk",
     {MergeBegun(kSet, kStart)},
     kSet,
     kEnd,
     A::NeedFigures,
     A::CutBack,
     kStart,
     Why::None,
     -1},
    {"a cut pass, an archive past what the set adds",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 531, 440, 710),
     A::NeedFigures,
     A::Refuse,
     {},
     Why::CutMergeOutOfBounds,
     1},
    {"a cut pass, an archive below its start, another above",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 520, 400, 699),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutMergeShrunk,
     3},
    // None of the pass's bytes can be left: a backup put back, say.
    {"a cut pass, every archive at or below its start",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(12, 500, 400, 699),
     A::Settle,
     A::Settle,
     kStart,
     Why::None,
     -1},
    {"a cut pass on another client",
     {Fingerprinted(MergeBegun(kSet, kStart), kOtherClient)},
     kSet,
     Sizes(24, 520, 440, 710),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutMergeOtherClient,
     -1},
    {"a cut pass on the client it began on",
     {Fingerprinted(MergeBegun(kSet, kStart), kThisClient)},
     kSet,
     Sizes(24, 520, 440, 710),
     A::NeedFigures,
     A::CutBack,
     kStart,
     Why::None,
     -1},
    // Without a whole animation record past its start, nothing the game
    // reaches points at what the pass left.
    {"a cut pass of another set, no animation written",
     {MergeBegun(kOther, kStart)},
     kSet,
     Sizes(35, 530, 440, 700),
     A::CutBack,
     A::CutBack,
     kStart,
     Why::None,
     -1},
    {"a cut pass of another set, an animation written",
     {MergeBegun(kOther, kStart)},
     kSet,
     Sizes(36, 530, 440, 710),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutMergeOtherSet,
     0},
    {"a cut pass of another set that wrote nothing",
     {MergeBegun(kOther, kStart)},
     kSet,
     kStart,
     A::CutBack,
     A::CutBack,
     kStart,
     Why::None,
     -1},
    {"a cut pass settled",
     {MergeBegun(kSet, kStart), Event(K::Recovered)},
     kSet,
     kEnd,
     A::Merge,
     A::Merge,
     {},
     Why::None,
     -1},
    {"merged, not deleted, the same set on the same archives",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
     kSet,
     kEnd,
     A::DeleteOnly,
     A::DeleteOnly,
     {},
     Why::None,
     -1},
    {"merged, not deleted, another set",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
     kOther,
     kEnd,
     A::Merge,
     A::Merge,
     {},
     Why::None,
     -1},
    {"merged, not deleted, archives changed since",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
     kSet,
     Sizes(36, 530, 440, 711),
     A::Merge,
     A::Merge,
     {},
     Why::None,
     -1},
    // Deleted, then placed again: merged again, as the tool always did.
    {"the same set after its deletion",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted)},
     kSet,
     kEnd,
     A::Merge,
     A::Merge,
     {},
     Why::None,
     -1},
    {"a cut undo partway",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted),
      Event(K::Undo, kStart, kEnd)},
     kOther,
     Sizes(24, 500, 440, 710),
     A::FinishUndo,
     A::FinishUndo,
     kStart,
     Why::None,
     -1},
    {"a cut undo on another client",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted),
      Fingerprinted(Event(K::Undo, kStart, kEnd), kOtherClient)},
     kOther,
     Sizes(24, 500, 440, 710),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutUndoOtherClient,
     -1},
    {"a cut undo, an archive past the merge's end",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted),
      Event(K::Undo, kStart, kEnd)},
     kOther,
     Sizes(37, 530, 440, 710),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutUndoOutOfBounds,
     0},
};

void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.Name; }

class Recovery : public testing::TestWithParam<RecoveryCase> {};

TEST_P(Recovery, PlansFromTheHistoryTheSetAndTheSizes) {
  const RecoveryCase& c = GetParam();
  const MergeHistory h = History(c.Events);
  const RecoveryPlan without =
      PlanRecovery(h, c.Present, c.Now, nullptr, &IsThisClient);
  EXPECT_EQ(without.Action, c.Without);
  const RecoveryPlan plan =
      PlanRecovery(h, c.Present, c.Now, &kFigures, &IsThisClient);
  EXPECT_EQ(plan.Action, c.With);
  if (plan.Action == A::CutBack || plan.Action == A::FinishUndo) {
    EXPECT_TRUE(plan.CutTo == c.CutTo);
  }
  EXPECT_EQ(plan.Refused.Why, c.Refused);
  EXPECT_EQ(plan.Refused.Time, c.Refused == Why::None ? 0 : kSomeTime);
  if (c.Archive >= 0) {
    ASSERT_TRUE(plan.Refused.NamesArchive);
    EXPECT_EQ(int(plan.Refused.Archive), c.Archive);
    EXPECT_EQ(plan.Refused.Found, c.Now.Values[size_t(c.Archive)]);
    EXPECT_EQ(plan.Refused.Time, kSomeTime);
  }
}

INSTANTIATE_TEST_SUITE_P(, Recovery, testing::ValuesIn(kRecoveryCases),
                         [](const testing::TestParamInfo<RecoveryCase>& i) {
                           std::string name;
                           for (const char* p = i.param.Name; *p; ++p)
                             if (isalnum((unsigned char)*p)) name += *p;
                           return name;
                         });

TEST(UndoPlans, TheLastMergeOnlyWhereItLeftTheArchives) {
  using U = UndoPlan::TAction;
  const FourSizes end2 = Sizes(48, 560, 480, 720);
  const std::vector<HistoryEvent> one = {
      MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted)};
  std::vector<HistoryEvent> two = one;
  two.insert(two.end(), {MergeBegun(kOther, kEnd), Event(K::Merged, end2),
                         Event(K::Deleted)});
  std::vector<HistoryEvent> secondUndone = two;
  secondUndone.insert(secondUndone.end(),
                      {Event(K::Undo, kEnd, end2), Event(K::Undone)});
  std::vector<HistoryEvent> cutUndo = two;
  cutUndo.push_back(Event(K::Undo, kEnd, end2));
  std::vector<HistoryEvent> cutPass = one;
  cutPass.push_back(MergeBegun(kOther, kEnd));
  std::vector<HistoryEvent> allUndone = one;
  allUndone.insert(allUndone.end(),
                   {Event(K::Undo, kStart, kEnd), Event(K::Undone)});
  const struct {
    const char* Name;
    std::vector<HistoryEvent> Events;
    FourSizes Now;
    U Action;
    FourSizes To;
    Why Refused;
  } cases[] = {
      {"one merge", one, kEnd, U::Undo, kStart, Why::None},
      {"one merge, made on another client",
       {Fingerprinted(MergeBegun(kSet, kStart), kOtherClient),
        Event(K::Merged, kEnd), Event(K::Deleted)},
       kEnd,
       U::Refuse,
       {},
       Why::UndoOtherClient},
      {"one merge, made on this client",
       {Fingerprinted(MergeBegun(kSet, kStart), kThisClient),
        Event(K::Merged, kEnd), Event(K::Deleted)},
       kEnd,
       U::Undo,
       kStart,
       Why::None},
      {"one merge, not deleted",
       {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
       kEnd,
       U::Undo,
       kStart,
       Why::None},
      {"two merges", two, end2, U::Undo, kEnd, Why::None},
      {"two merges, the second undone", secondUndone, kEnd, U::Undo, kStart,
       Why::None},
      {"appended since",
       one,
       Sizes(36, 530, 440, 711),
       U::Refuse,
       {},
       Why::UndoMovedOn},
      {"cut back since",
       one,
       Sizes(36, 530, 400, 710),
       U::Refuse,
       {},
       Why::UndoMovedOn},
      {"nothing merged", {}, kStart, U::Refuse, {}, Why::NothingToUndo},
      {"everything undone",
       allUndone,
       kStart,
       U::Refuse,
       {},
       Why::NothingToUndo},
      {"a cut pass awaits",
       cutPass,
       end2,
       U::Refuse,
       {},
       Why::UndoAfterCutMerge},
      {"a cut undo partway", cutUndo, Sizes(36, 530, 480, 720), U::FinishUndo,
       kEnd, Why::None},
      {"a cut undo, an archive below where it cuts to",
       cutUndo,
       Sizes(36, 530, 440, 709),
       U::Refuse,
       {},
       Why::CutUndoOutOfBounds},
  };
  for (const auto& c : cases) {
    const UndoPlan plan = PlanUndo(History(c.Events), c.Now, &IsThisClient);
    EXPECT_EQ(plan.Action, c.Action) << c.Name;
    EXPECT_EQ(plan.Refused.Why, c.Refused) << c.Name;
    if (plan.Action != U::Refuse) {
      EXPECT_TRUE(plan.To == c.To) << c.Name;
    }
  }
}

}  // namespace
