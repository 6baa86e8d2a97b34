#include "updater/history/Recovery.h"

#include "updater/archive/Records.h"
#include "updater/history/Checksum.h"

namespace {

// The first archive whose size is outside [least, most]; false when none.
bool OutOfBounds(const FourSizes& now, const FourSizes& least,
                 const FourSizes& most, TArchive* found) {
  for (TArchive k : kArchives)
    if (now[k] < least[k] || now[k] > most[k]) return *found = k, true;
  return false;
}

Refusal Refuse(TMsg why, int64_t time, TArchive archive, const FourSizes& now,
               const FourSizes& least, const FourSizes& most) {
  Refusal r;
  r.Why = why;
  r.Time = time;
  r.NamesArchive = true;
  r.Archive = archive;
  r.Found = now[archive];
  r.Least = least[archive];
  r.Most = most[archive];
  return r;
}

Refusal RefuseUnnamed(TMsg why, int64_t time) {
  Refusal r;
  r.Why = why;
  r.Time = time;
  return r;
}

bool Same(const TSameClient& same, bool has, uint64_t fingerprint,
          const FourSizes& at) {
  return !has || !same || same(at, fingerprint);
}

bool AllAtMost(const FourSizes& now, const FourSizes& most) {
  for (TArchive k : kArchives)
    if (now[k] > most[k]) return false;
  return true;
}

// What the cuts of an undo leave, top down: the first archives cut to
// where the merge began, the others still where it ended, holding its
// bytes. False, with the first archive that fits neither, otherwise.
bool AsTheUndoLeftThem(const HistoryEvent& undo, const RecoveryFacts& f,
                       TArchive* found) {
  bool cutting = true;
  for (TArchive k : kArchives) {
    const bool cut = f.Now[k] == undo.Sizes[k];
    const bool uncut = f.Now[k] == undo.From[k] && f.UncutHeld[k];
    if (cutting && cut) continue;
    cutting = false;
    if (!uncut) return *found = k, false;
  }
  return true;
}

RecoveryPlan PlanCutUndo(const HistoryEvent& undo, const RecoveryFacts& f) {
  using A = RecoveryPlan::TAction;
  RecoveryPlan plan;
  plan.Time = undo.Time;
  TArchive k = TArchive::Animeinfo;
  if (!Same(f.SameClient, undo.HasClient, undo.Client, undo.Sizes)) {
    plan.Action = A::Refuse;
    plan.Refused = RefuseUnnamed(TMsg::CutUndoOtherClient, undo.Time);
  } else if (!AsTheUndoLeftThem(undo, f, &k)) {
    plan.Action = A::Refuse;
    plan.Refused = Refuse(TMsg::CutUndoOutOfBounds, undo.Time, k, f.Now,
                          undo.Sizes, undo.From);
  } else {
    plan.Action = A::FinishUndo;
    plan.CutTo = undo.Sizes;
  }
  return plan;
}

// The cut pass of the present set, on the client it began on, with some
// archive past its start: cut back what is provably its own.
RecoveryPlan PlanCutPass(const MergeRecord& m, const RecoveryFacts& f) {
  using A = RecoveryPlan::TAction;
  const PassProof& proof = *f.Proof;
  RecoveryPlan plan;
  plan.Time = m.Time;
  plan.CutTo = m.Start;
  plan.FoundBytes = proof.Found();
  if (proof.Whole()) {
    // Every byte of the pass is there (anything after it another
    // program's): the merge is done; only its end line is missing.
    plan.Action = A::RecordEnd;
    for (TArchive k : kArchives) plan.End[k] = m.Start[k] + proof.Appended[k];
    return plan;
  }
  // Without a restart every write of the pass is as it made it; with one,
  // or where that cannot be told, a power cut may have taken or garbled
  // what was not yet flushed.
  if (f.Boot == TBoot::Same ? proof.Killed : proof.PowerCut) {
    plan.Action = A::CutBack;
    return plan;
  }
  // Something else appended after bytes of the pass: cutting would take
  // its bytes too. Where the game reaches animations of the pass, each of
  // them whole, the merge goes on after the other program's bytes with
  // the set's other animations: each once, nothing of anyone else's cut.
  const int64_t reachable =
      proof.Matched[TArchive::Animeinfo] / int64_t(AnimeInfoRecord::Size);
  if (reachable > 0) {
    plan.Records = m.FirstRecord + reachable;
    if (!f.PartProof) {
      plan.Action = A::NeedPartFigures;
      return plan;
    }
    if (f.PartProof->Whole()) {
      plan.Action = A::Continue;
      return plan;
    }
  }
  // Named: the first archive past what is the pass's.
  TArchive k = TArchive::Animeinfo;
  FourSizes own;
  for (TArchive a : kArchives) own[a] = m.Start[a] + proof.Matched[a];
  for (TArchive a : kArchives)
    if (own[a] != f.Now[a]) {
      k = a;
      break;
    }
  const bool reached =
      proof.Matched[TArchive::Animeinfo] >= int64_t(AnimeInfoRecord::Size);
  plan.Action = A::Refuse;
  plan.Refused =
      Refuse(reached ? TMsg::CutMergeForeignReached : TMsg::CutMergeForeign,
             m.Time, k, f.Now, m.Start, own);
  return plan;
}

}  // namespace

uint64_t BootHash(const std::string& identity) {
  return Fnv1a64Of(identity.data(), identity.size());
}

TBoot BootSince(bool recorded, uint64_t then, const std::string& now) {
  if (!recorded || now.empty()) return TBoot::Unknown;
  return BootHash(now) == then ? TBoot::Same : TBoot::Restarted;
}

bool SumsComparable(const SetIdentity& a, const SetIdentity& b) {
  return a.HasContent && b.HasContent && a.Sum == b.Sum;
}

bool SameSet(const SetIdentity& recorded, const SetIdentity& present) {
  if (recorded.Files != present.Files) return false;
  if (SumsComparable(recorded, present))
    return recorded.Content == present.Content;
  return recorded.IndexHash == present.IndexHash;
}

RecoveryPlan PlanRecovery(const MergeHistory& h, const RecoveryFacts& f) {
  using A = RecoveryPlan::TAction;
  using Why = TMsg;
  RecoveryPlan plan;
  switch (h.Pending()) {
    case MergeHistory::TPending::None:
      return plan;
    case MergeHistory::TPending::CutUndo:
      return PlanCutUndo(h.PendingUndo(), f);
    case MergeHistory::TPending::NotDeleted: {
      const MergeRecord& m = *h.LastMerge();
      plan.Time = m.Time;
      // The same set, whose bytes the archives hold where that pass put
      // them: its merge stands, whatever was appended since. Anything else
      // is a new merge (the set was deleted after all and is placed again,
      // or another set is there).
      if (!SameSet(m.Set, f.Present)) return plan;
      if (!f.Proof) {
        plan.Action = A::NeedFigures;
        return plan;
      }
      if (f.Proof->Whole()) plan.Action = A::DeleteOnly;
      return plan;
    }
    case MergeHistory::TPending::CutMerge:
      break;
  }
  const MergeRecord& m = *h.LastMerge();
  plan.Time = m.Time;
  plan.CutTo = m.Start;
  if (f.Now == m.Start) {
    // Nothing of it reached the disk; it is settled all the same.
    plan.Action = A::CutBack;
    return plan;
  }
  if (AllAtMost(f.Now, m.Start)) {
    // None of the pass's bytes can be there, all of them lying past its
    // start: the client was put back to before it (a backup restored).
    plan.Action = A::Settle;
    return plan;
  }
  TArchive k = TArchive::Animeinfo;
  if (OutOfBounds(f.Now, m.Start, f.Now, &k)) {  // one below its start
    plan.Action = A::Refuse;
    plan.Refused =
        Refuse(Why::CutMergeShrunk, m.Time, k, f.Now, m.Start, f.Now);
    return plan;
  }
  if (!Same(f.SameClient, m.HasClient, m.Client, m.Start)) {
    plan.Action = A::Refuse;
    plan.Refused = RefuseUnnamed(Why::CutMergeOtherClient, m.Time);
    return plan;
  }
  if (!SameSet(m.Set, f.Present)) {
    // What that set wrote cannot be told from what anything else did.
    OutOfBounds(f.Now, m.Start, m.Start, &k);  // the first that moved
    plan.Action = A::Refuse;
    plan.Refused =
        Refuse(Why::CutMergeOtherSet, m.Time, k, f.Now, m.Start, m.Start);
    return plan;
  }
  if (!f.Proof) {
    plan.Action = A::NeedFigures;
    return plan;
  }
  return PlanCutPass(m, f);
}

UndoPlan PlanUndo(const MergeHistory& h, const RecoveryFacts& f, bool endHeld) {
  UndoPlan plan;
  switch (h.Pending()) {
    case MergeHistory::TPending::CutUndo: {
      const HistoryEvent& undo = h.PendingUndo();
      const RecoveryPlan cut = PlanCutUndo(undo, f);
      plan.Time = undo.Time;
      plan.From = undo.From;
      plan.To = undo.Sizes;
      plan.Refused = cut.Refused;
      if (cut.Action == RecoveryPlan::TAction::FinishUndo)
        plan.Action = UndoPlan::TAction::FinishUndo;
      return plan;
    }
    case MergeHistory::TPending::CutMerge:
      plan.Refused =
          RefuseUnnamed(TMsg::UndoAfterCutMerge, h.LastMerge()->Time);
      return plan;
    case MergeHistory::TPending::None:
    case MergeHistory::TPending::NotDeleted:
      break;
  }
  const MergeRecord* m = h.Undoable();
  if (!m) {
    plan.Refused.Why = TMsg::NothingToUndo;
    return plan;
  }
  plan.Merge = m;
  plan.Time = m->Time;
  plan.From = m->End;
  plan.To = m->Start;
  // Only exactly where that merge left them, holding what it left there:
  // anything appended since would be cut away with it.
  TArchive k;
  if (OutOfBounds(f.Now, m->End, m->End, &k)) {
    plan.Refused = Refuse(TMsg::UndoMovedOn, m->Time, k, f.Now, m->End, m->End);
    return plan;
  }
  if (!endHeld || !Same(f.SameClient, m->HasClient, m->Client, m->Start)) {
    plan.Refused = RefuseUnnamed(TMsg::UndoOtherClient, m->Time);
    return plan;
  }
  plan.Action = UndoPlan::TAction::Undo;
  return plan;
}
