#include "updater/Recovery.h"

namespace {

// The first archive whose size is outside [least, most]; false when none.
bool OutOfBounds(const FourSizes& now, const FourSizes& least,
                 const FourSizes& most, TArchive* found) {
  for (TArchive k : kArchives)
    if (now[k] < least[k] || now[k] > most[k]) return *found = k, true;
  return false;
}

Refusal Refuse(Refusal::TWhy why, int64_t time, TArchive archive,
               const FourSizes& now, const FourSizes& least,
               const FourSizes& most) {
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

}  // namespace

RecoveryPlan PlanRecovery(const MergeHistory& h, const SetIdentity& present,
                          const FourSizes& now, const FourSizes* figures) {
  using A = RecoveryPlan::TAction;
  RecoveryPlan plan;
  switch (h.Pending()) {
    case MergeHistory::TPending::None:
      return plan;
    case MergeHistory::TPending::CutUndo: {
      // Cut from the merge's end towards its start, top down: anywhere in
      // between, and nowhere else.
      const HistoryEvent& undo = h.PendingUndo();
      plan.Time = undo.Time;
      TArchive k;
      if (OutOfBounds(now, undo.Sizes, undo.From, &k)) {
        plan.Action = A::Refuse;
        plan.Refused = Refuse(Refusal::TWhy::CutUndoOutOfBounds, undo.Time, k,
                              now, undo.Sizes, undo.From);
        return plan;
      }
      plan.Action = A::FinishUndo;
      plan.CutTo = undo.Sizes;
      return plan;
    }
    case MergeHistory::TPending::NotDeleted: {
      const MergeRecord& m = *h.LastMerge();
      plan.Time = m.Time;
      // The same set, on archives as that pass left them: its merge stands.
      // Anything else is a new merge (the set was deleted after all and is
      // placed again, or another set is there).
      if (m.Set == present && now == m.End) plan.Action = A::DeleteOnly;
      return plan;
    }
    case MergeHistory::TPending::CutMerge:
      break;
  }
  const MergeRecord& m = *h.LastMerge();
  plan.Time = m.Time;
  if (now == m.Start) {
    // Nothing of it reached the disk; it is settled all the same.
    plan.Action = A::CutBack;
    plan.CutTo = m.Start;
    return plan;
  }
  if (m.Set != present) {
    // What that set could have added is unknown: cut nothing.
    TArchive k = TArchive::Animeinfo;
    OutOfBounds(now, m.Start, m.Start, &k);  // the first that moved
    plan.Action = A::Refuse;
    plan.Refused = Refuse(Refusal::TWhy::CutMergeOtherSet, m.Time, k, now,
                          m.Start, m.Start);
    return plan;
  }
  if (!figures) {
    plan.Action = A::NeedFigures;
    return plan;
  }
  FourSizes most;
  for (TArchive k : kArchives) most[k] = m.Start[k] + (*figures)[k];
  TArchive k;
  if (OutOfBounds(now, m.Start, most, &k)) {
    plan.Action = A::Refuse;
    plan.Refused = Refuse(Refusal::TWhy::CutMergeOutOfBounds, m.Time, k, now,
                          m.Start, most);
    return plan;
  }
  plan.Action = A::CutBack;
  plan.CutTo = m.Start;
  return plan;
}

UndoPlan PlanUndo(const MergeHistory& h, const FourSizes& now) {
  UndoPlan plan;
  switch (h.Pending()) {
    case MergeHistory::TPending::CutUndo: {
      const HistoryEvent& undo = h.PendingUndo();
      plan.Time = undo.Time;
      plan.From = undo.From;
      plan.To = undo.Sizes;
      TArchive k;
      if (OutOfBounds(now, undo.Sizes, undo.From, &k)) {
        plan.Refused = Refuse(Refusal::TWhy::CutUndoOutOfBounds, undo.Time, k,
                              now, undo.Sizes, undo.From);
        return plan;
      }
      plan.Action = UndoPlan::TAction::FinishUndo;
      return plan;
    }
    case MergeHistory::TPending::CutMerge: {
      const MergeRecord& m = *h.LastMerge();
      plan.Refused.Why = Refusal::TWhy::UndoAfterCutMerge;
      plan.Refused.Time = m.Time;
      return plan;
    }
    case MergeHistory::TPending::None:
    case MergeHistory::TPending::NotDeleted:
      break;
  }
  const MergeRecord* m = h.Undoable();
  if (!m) {
    plan.Refused.Why = Refusal::TWhy::NothingToUndo;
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
    plan.Refused =
        Refuse(Refusal::TWhy::UndoMovedOn, m->Time, k, now, m->End, m->End);
    return plan;
  }
  plan.Action = UndoPlan::TAction::Undo;
  return plan;
}
