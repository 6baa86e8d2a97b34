// The decisions a run takes from the history before it merges or undoes:
// a table of histories, update sets and client sizes, and what each leads
// to. Nothing here touches a file.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/HistoryFixture.h"
#include "updater/history/Recovery.h"

namespace {

using K = HistoryEvent::TKind;
using A = RecoveryPlan::TAction;
using Why = TMsg;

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
  A Without;  // the plan without the set held against the archives
  A With;     // and with it
  FourSizes CutTo;
  std::optional<TMsg> Refused;
  int Archive;  // the one named by a refusal; -1: none
  // Bytes at the end of each archive that are not what the set's pass
  // writes there (another program's, or its own garbled); the rest past
  // the start is.
  FourSizes Foreign = {};
  // The system started after the pass began: its unflushed writes may
  // have been lost or garbled.
  bool Restarted = false;
  // The replay finds the archives the pass cut by a power cut at one of
  // its moments (the foreign bytes lie where its unflushed writes went);
  // without foreign bytes, they are the pass stopped by a kill.
  bool PowerCutState = false;
};

TBoot BootOf(bool restarted) {
  return restarted ? TBoot::Restarted : TBoot::Same;
}

// What the set's pass from kStart writes, held against archives of the
// sizes given whose last `foreign` bytes are not its own.
PassProof ProofOf(const RecoveryCase& c) {
  PassProof proof;
  proof.Start = kStart;
  proof.Appended = kFigures;
  bool own = true;
  for (TArchive k : kArchives) {
    proof.Matched[k] = std::max<int64_t>(
        0, std::min(c.Now[k] - c.Foreign[k] - kStart[k], kFigures[k]));
    own = own && c.Foreign[k] == 0 && c.Now[k] <= kStart[k] + kFigures[k];
  }
  proof.Killed = own;
  proof.PowerCut = own || c.PowerCutState;
  return proof;
}

RecoveryFacts FactsOf(const RecoveryCase& c, const PassProof* proof) {
  RecoveryFacts f;
  f.Present = c.Present;
  f.Now = c.Now;
  f.Proof = proof;
  f.SameClient = &IsThisClient;
  f.Boot = BootOf(c.Restarted);
  return f;
}

const RecoveryCase kRecoveryCases[] = {
    {"no history", {}, kSet, kStart, A::Merge, A::Merge, {}, std::nullopt, -1},
    {"the last merge complete",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted)},
     kSet,
     kEnd,
     A::Merge,
     A::Merge,
     {},
     std::nullopt,
     -1},
    {"a cut pass that wrote nothing",
     {MergeBegun(kSet, kStart)},
     kSet,
     kStart,
     A::CutBack,
     A::CutBack,
     kStart,
     std::nullopt,
     -1},
    {"a cut pass partway",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 520, 440, 710),
     A::NeedFigures,
     A::CutBack,
     kStart,
     std::nullopt,
     -1},
    // Every byte it writes is there: it has ended, its end unrecorded.
    {"a cut pass with all on disk",
     {MergeBegun(kSet, kStart)},
     kSet,
     kEnd,
     A::NeedFigures,
     A::RecordEnd,
     {},
     std::nullopt,
     -1},
    // After a restart, bytes where the pass's unflushed writes went may be
    // its own garbled; past what it writes they are not.
    {"after a restart, a cut pass, an archive past what the set adds",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 531, 440, 710),
     A::NeedFigures,
     A::Refuse,
     {},
     Why::CutMergeForeign,
     1,
     Sizes(0, 1, 0, 0),
     true},
    {"after a restart, a cut pass, bytes not its own within what it writes",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 520, 440, 708),
     A::NeedFigures,
     A::CutBack,
     kStart,
     std::nullopt,
     -1,
     Sizes(0, 4, 0, 3),
     true,
     true},
    // The same bytes, without a restart: only a power cut garbles writes.
    {"a cut pass, bytes not its own where a power cut could leave them",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 520, 440, 708),
     A::NeedFigures,
     A::Refuse,
     {},
     Why::CutMergeForeign,
     1,
     Sizes(0, 4, 0, 3),
     false,
     true},
    // Without a restart every write of the pass is as it made it: bytes
    // that differ are another program's, and nothing is cut.
    {"a cut pass, another program's bytes past its own",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 500, 400, 708),
     A::NeedFigures,
     A::Refuse,
     {},
     Why::CutMergeForeign,
     3,
     Sizes(0, 0, 0, 3)},
    {"a cut pass, an archive past what the set adds",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(24, 531, 440, 710),
     A::NeedFigures,
     A::Refuse,
     {},
     Why::CutMergeForeign,
     1,
     Sizes(0, 1, 0, 0)},
    {"a cut pass whole, another program's bytes after it",
     {MergeBegun(kSet, kStart)},
     kSet,
     Sizes(40, 530, 440, 900),
     A::NeedFigures,
     A::RecordEnd,
     {},
     std::nullopt,
     -1,
     Sizes(4, 0, 0, 190)},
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
     std::nullopt,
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
     std::nullopt,
     -1},
    // What another set wrote cannot be told from another program's bytes.
    {"a cut pass of another set, no animation written",
     {MergeBegun(kOther, kStart)},
     kSet,
     Sizes(35, 530, 440, 700),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutMergeOtherSet,
     0},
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
     std::nullopt,
     -1},
    {"a cut pass settled",
     {MergeBegun(kSet, kStart), Event(K::Recovered)},
     kSet,
     kEnd,
     A::Merge,
     A::Merge,
     {},
     std::nullopt,
     -1},
    {"merged, not deleted, the same set on the same archives",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
     kSet,
     kEnd,
     A::NeedFigures,
     A::DeleteOnly,
     {},
     std::nullopt,
     -1},
    {"merged, not deleted, another set",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
     kOther,
     kEnd,
     A::Merge,
     A::Merge,
     {},
     std::nullopt,
     -1},
    // The merge's bytes are there, whatever was appended after them.
    {"merged, not deleted, something appended since",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
     kSet,
     Sizes(36, 530, 440, 711),
     A::NeedFigures,
     A::DeleteOnly,
     {},
     std::nullopt,
     -1,
     Sizes(0, 0, 0, 1)},
    {"merged, not deleted, those bytes not the set's",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
     kSet,
     kEnd,
     A::NeedFigures,
     A::Merge,
     {},
     std::nullopt,
     -1,
     Sizes(0, 0, 0, 5)},
    {"merged, not deleted, cut back since",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
     kSet,
     Sizes(36, 530, 440, 709),
     A::NeedFigures,
     A::Merge,
     {},
     std::nullopt,
     -1},
    // Deleted, then placed again: merged again, as the tool always did.
    {"the same set after its deletion",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted)},
     kSet,
     kEnd,
     A::Merge,
     A::Merge,
     {},
     std::nullopt,
     -1},
    {"a cut undo partway",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted),
      Event(K::Undo, kStart, kEnd)},
     kOther,
     Sizes(24, 500, 440, 710),
     A::FinishUndo,
     A::FinishUndo,
     kStart,
     std::nullopt,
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
    // An undo cuts each archive whole, top down, each cut flushed: an
    // archive between its ends, or one cut below one that is not, is
    // another program's doing, restart or not.
    {"a cut undo, an archive between its ends",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted),
      Event(K::Undo, kStart, kEnd)},
     kOther,
     Sizes(24, 500, 420, 710),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutUndoOutOfBounds,
     2},
    {"a cut undo, an archive between its ends, after a restart",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted),
      Event(K::Undo, kStart, kEnd)},
     kOther,
     Sizes(24, 500, 420, 710),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutUndoOutOfBounds,
     2,
     {},
     true},
    {"a cut undo, a lower archive cut before a higher one",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted),
      Event(K::Undo, kStart, kEnd)},
     kOther,
     Sizes(36, 500, 440, 710),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutUndoOutOfBounds,
     1},
    // Appended after its first cuts: the archive cut holds another
    // program's bytes.
    {"a cut undo, something appended to an archive it cut",
     {MergeBegun(kSet, kStart), Event(K::Merged, kEnd), Event(K::Deleted),
      Event(K::Undo, kStart, kEnd)},
     kOther,
     Sizes(30, 530, 440, 710),
     A::Refuse,
     A::Refuse,
     {},
     Why::CutUndoOutOfBounds,
     0},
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

// An undo pending: the archives not cut hold the merge's bytes (the cases
// above put nothing else there).
void UncutHeldWhereAtTheEnd(const MergeHistory& h, RecoveryFacts& f) {
  if (h.Pending() != MergeHistory::TPending::CutUndo) return;
  for (TArchive k : kArchives)
    f.UncutHeld[k] = f.Now[k] == h.PendingUndo().From[k];
}

TEST_P(Recovery, PlansFromTheHistoryTheSetAndTheProof) {
  const RecoveryCase& c = GetParam();
  const MergeHistory h = History(c.Events);
  RecoveryFacts facts = FactsOf(c, nullptr);
  UncutHeldWhereAtTheEnd(h, facts);
  const RecoveryPlan without = PlanRecovery(h, facts);
  EXPECT_EQ(without.Action, c.Without);
  const PassProof proof = ProofOf(c);
  facts.Proof = &proof;
  const RecoveryPlan plan = PlanRecovery(h, facts);
  EXPECT_EQ(plan.Action, c.With);
  if (plan.Action == A::CutBack || plan.Action == A::FinishUndo) {
    EXPECT_TRUE(plan.CutTo == c.CutTo);
  }
  if (plan.Action == A::RecordEnd) {
    EXPECT_TRUE(plan.End == kEnd);
  }
  EXPECT_EQ(plan.Refused.Why, c.Refused);
  EXPECT_EQ(plan.Refused.Time, c.Refused == std::nullopt ? 0 : kSomeTime);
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

// Cut after it wrote whole animations, then something appended: where
// those animations are whole (their records and everything they point at
// the pass's), the merge goes on after the other program's bytes with the
// set's other animations; else it refuses, saying some of the set's
// animations are in the client.
TEST(RecoveryPlans, AnimationsOfTheCutPassReachableBeforeAnotherProgramsBytes) {
  const MergeHistory h = History({MergeBegun(kSet, kStart)});
  PassProof proof;
  proof.Appended = Sizes(24, 30, 40, 10);
  proof.Matched = Sizes(12, 30, 40, 10);
  RecoveryFacts facts;
  facts.Present = kSet;
  facts.Now = Sizes(48, 530, 440, 710);
  facts.Proof = &proof;
  facts.SameClient = &IsThisClient;
  facts.Boot = TBoot::Same;
  RecoveryPlan plan = PlanRecovery(h, facts);
  EXPECT_EQ(plan.Action, A::NeedPartFigures);
  EXPECT_EQ(plan.Records, 1);
  // The first animation's pass: its record, 20 bytes of animation data,
  // one graphic.
  PassProof part;
  part.Appended = Sizes(12, 20, 40, 10);
  part.Matched = part.Appended;
  facts.PartProof = &part;
  plan = PlanRecovery(h, facts);
  EXPECT_EQ(plan.Action, A::Continue);
  EXPECT_EQ(plan.Records, 1);
  part.Matched[TArchive::Graphic] = 9;  // one byte of it not there
  plan = PlanRecovery(h, facts);
  EXPECT_EQ(plan.Action, A::Refuse);
  EXPECT_EQ(plan.Refused.Why, Why::CutMergeForeignReached);
  EXPECT_EQ(plan.Refused.Archive, TArchive::Animeinfo);
  EXPECT_EQ(plan.Refused.Most, 36);  // where its own bytes end
}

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
    std::optional<TMsg> Refused;
  } cases[] = {
      {"one merge", one, kEnd, U::Undo, kStart, std::nullopt},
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
       std::nullopt},
      {"one merge, not deleted",
       {MergeBegun(kSet, kStart), Event(K::Merged, kEnd)},
       kEnd,
       U::Undo,
       kStart,
       std::nullopt},
      {"two merges", two, end2, U::Undo, kEnd, std::nullopt},
      {"two merges, the second undone", secondUndone, kEnd, U::Undo, kStart,
       std::nullopt},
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
       kEnd, std::nullopt},
      {"a cut undo, an archive below where it cuts to",
       cutUndo,
       Sizes(36, 530, 440, 709),
       U::Refuse,
       {},
       Why::CutUndoOutOfBounds},
  };
  for (const auto& c : cases) {
    const MergeHistory h = History(c.Events);
    RecoveryFacts facts;
    facts.Now = c.Now;
    facts.SameClient = &IsThisClient;
    UncutHeldWhereAtTheEnd(h, facts);
    const UndoPlan plan = PlanUndo(h, facts, true);
    EXPECT_EQ(plan.Action, c.Action) << c.Name;
    EXPECT_EQ(plan.Refused.Why, c.Refused) << c.Name;
    if (plan.Action != U::Refuse) {
      EXPECT_TRUE(plan.To == c.To) << c.Name;
    }
  }
}

}  // namespace
