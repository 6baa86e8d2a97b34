#include "updater/history/Recovery.h"

#include "updater/archive/Records.h"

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

// Each archive where the undo left it or where the merge ended: a killed
// undo leaves nothing else, its cuts being whole.
bool EachAtOneOf(const FourSizes& now, const FourSizes& a, const FourSizes& b,
                 TArchive* found) {
  for (TArchive k : kArchives)
    if (now[k] != a[k] && now[k] != b[k]) return *found = k, true;
  return false;
}

RecoveryPlan PlanCutUndo(const HistoryEvent& undo, const FourSizes& now,
                         const TSameClient& same, int64_t systemStart) {
  using A = RecoveryPlan::TAction;
  RecoveryPlan plan;
  plan.Time = undo.Time;
  // Cut from the merge's end towards its start, top down: anywhere in
  // between, and nowhere else; and only on the client it began on.
  TArchive k;
  if (OutOfBounds(now, undo.Sizes, undo.From, &k) ||
      (!MayHaveRestartedSince(undo.Time, systemStart) &&
       EachAtOneOf(now, undo.Sizes, undo.From, &k))) {
    plan.Action = A::Refuse;
    plan.Refused = Refuse(TMsg::CutUndoOutOfBounds, undo.Time, k, now,
                          undo.Sizes, undo.From);
  } else if (!Same(same, undo.HasClient, undo.Client, undo.Sizes)) {
    plan.Action = A::Refuse;
    plan.Refused = RefuseUnnamed(TMsg::CutUndoOtherClient, undo.Time);
  } else {
    plan.Action = A::FinishUndo;
    plan.CutTo = undo.Sizes;
  }
  return plan;
}

// A merge ended whose set was not deleted: the present set's bytes, whole,
// where it began.
bool HoldsWholePass(const MergeRecord& m, const FourSizes& now,
                    const PassProof& proof) {
  for (TArchive k : kArchives)
    if (proof.Appended[k] != m.End[k] - m.Start[k] ||
        proof.Matched[k] != proof.Appended[k] || now[k] < m.End[k])
      return false;
  return true;
}

// The cut pass of the present set, on the client it began on, with some
// archive past its start: cut back what is provably its own.
RecoveryPlan PlanCutPass(const MergeRecord& m, const FourSizes& now,
                         const PassProof& proof, int64_t systemStart) {
  using A = RecoveryPlan::TAction;
  using Why = TMsg;
  RecoveryPlan plan;
  plan.Time = m.Time;
  plan.CutTo = m.Start;
  FourSizes most, own;
  bool allOwn = true, whole = true;
  for (TArchive a : kArchives) {
    most[a] = m.Start[a] + proof.Appended[a];
    own[a] = m.Start[a] + proof.Matched[a];
    allOwn = allOwn && own[a] == now[a];
    whole = whole && proof.Matched[a] == proof.Appended[a];
  }
  TArchive k = TArchive::Animeinfo;
  if (allOwn) {
    plan.Action = A::CutBack;
    return plan;
  }
  if (whole) {
    // Every byte of the pass is there, something else's after it: the
    // merge is done; only its end line is missing.
    plan.Action = A::RecordEnd;
    plan.End = most;
    return plan;
  }
  if (MayHaveRestartedSince(m.Time, systemStart)) {
    // Writes of the pass that were not yet on the device may have been
    // lost or garbled: within what it appends, the bytes are its own.
    if (!OutOfBounds(now, m.Start, most, &k)) {
      plan.Action = A::CutBack;
      return plan;
    }
    plan.Action = A::Refuse;
    plan.Refused =
        Refuse(Why::CutMergeOutOfBounds, m.Time, k, now, m.Start, most);
    return plan;
  }
  // Something else appended after bytes of the pass: cutting would take
  // its bytes too.
  for (TArchive a : kArchives)
    if (own[a] != now[a]) {
      k = a;
      break;
    }
  const bool reached =
      proof.Matched[TArchive::Animeinfo] >= int64_t(AnimeInfoRecord::Size);
  plan.Action = A::Refuse;
  plan.Refused =
      Refuse(reached ? Why::CutMergeForeignReached : Why::CutMergeForeign,
             m.Time, k, now, m.Start, own);
  return plan;
}

}  // namespace

bool MayHaveRestartedSince(int64_t time, int64_t systemStart) {
  // The system's start time is known to a few seconds only.
  constexpr int64_t kSlack = 10;
  return systemStart <= 0 || systemStart >= time - kSlack;
}

RecoveryPlan PlanRecovery(const MergeHistory& h, const SetIdentity& present,
                          const FourSizes& now, const PassProof* proof,
                          const TSameClient& same, int64_t systemStart) {
  using A = RecoveryPlan::TAction;
  using Why = TMsg;
  RecoveryPlan plan;
  switch (h.Pending()) {
    case MergeHistory::TPending::None:
      return plan;
    case MergeHistory::TPending::CutUndo:
      return PlanCutUndo(h.PendingUndo(), now, same, systemStart);
    case MergeHistory::TPending::NotDeleted: {
      const MergeRecord& m = *h.LastMerge();
      plan.Time = m.Time;
      // The same set, whose bytes the archives hold where that pass put
      // them: its merge stands, whatever was appended since. Anything else
      // is a new merge (the set was deleted after all and is placed again,
      // or another set is there).
      if (m.Set != present) return plan;
      if (!proof) {
        plan.Action = A::NeedFigures;
        return plan;
      }
      if (HoldsWholePass(m, now, *proof)) plan.Action = A::DeleteOnly;
      return plan;
    }
    case MergeHistory::TPending::CutMerge:
      break;
  }
  const MergeRecord& m = *h.LastMerge();
  plan.Time = m.Time;
  plan.CutTo = m.Start;
  if (now == m.Start) {
    // Nothing of it reached the disk; it is settled all the same.
    plan.Action = A::CutBack;
    return plan;
  }
  if (AllAtMost(now, m.Start)) {
    // None of the pass's bytes can be there, all of them lying past its
    // start: the client was put back to before it (a backup restored).
    plan.Action = A::Settle;
    return plan;
  }
  TArchive k = TArchive::Animeinfo;
  if (OutOfBounds(now, m.Start, now, &k)) {  // one below its start
    plan.Action = A::Refuse;
    plan.Refused = Refuse(Why::CutMergeShrunk, m.Time, k, now, m.Start, now);
    return plan;
  }
  if (!Same(same, m.HasClient, m.Client, m.Start)) {
    plan.Action = A::Refuse;
    plan.Refused = RefuseUnnamed(Why::CutMergeOtherClient, m.Time);
    return plan;
  }
  if (m.Set != present) {
    // What that set wrote cannot be told from what anything else did.
    OutOfBounds(now, m.Start, m.Start, &k);  // the first that moved
    plan.Action = A::Refuse;
    plan.Refused =
        Refuse(Why::CutMergeOtherSet, m.Time, k, now, m.Start, m.Start);
    return plan;
  }
  if (!proof) {
    plan.Action = A::NeedFigures;
    return plan;
  }
  return PlanCutPass(m, now, *proof, systemStart);
}

UndoPlan PlanUndo(const MergeHistory& h, const FourSizes& now,
                  const TSameClient& same, int64_t systemStart) {
  UndoPlan plan;
  switch (h.Pending()) {
    case MergeHistory::TPending::CutUndo: {
      const HistoryEvent& undo = h.PendingUndo();
      const RecoveryPlan cut = PlanCutUndo(undo, now, same, systemStart);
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
  // Only exactly where that merge left them: anything appended since
  // would be cut away with it.
  TArchive k;
  if (OutOfBounds(now, m->End, m->End, &k)) {
    plan.Refused = Refuse(TMsg::UndoMovedOn, m->Time, k, now, m->End, m->End);
    return plan;
  }
  if (!Same(same, m->HasClient, m->Client, m->Start)) {
    plan.Refused = RefuseUnnamed(TMsg::UndoOtherClient, m->Time);
    return plan;
  }
  plan.Action = UndoPlan::TAction::Undo;
  return plan;
}
