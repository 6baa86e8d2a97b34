#include "updater/Recovery.h"

namespace {

// The first archive whose size is outside [least, most]; -1 when none.
int OutOfBounds(const FourSizes& now, const FourSizes& least,
                const FourSizes& most) {
  for (int k = 0; k < 4; ++k)
    if (now.Bytes[k] < least.Bytes[k] || now.Bytes[k] > most.Bytes[k]) return k;
  return -1;
}

Refusal Refuse(Refusal::TWhy why, int64_t time, int archive,
               const FourSizes& now, const FourSizes& least,
               const FourSizes& most) {
  Refusal r;
  r.Why = why;
  r.Time = time;
  r.Archive = archive;
  if (archive >= 0) {
    r.Found = now.Bytes[archive];
    r.Least = least.Bytes[archive];
    r.Most = most.Bytes[archive];
  }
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
      const int k = OutOfBounds(now, undo.Sizes, undo.From);
      if (k >= 0) {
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
    int k = 0;
    while (now.Bytes[k] == m.Start.Bytes[k]) ++k;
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
  for (int k = 0; k < 4; ++k)
    most.Bytes[k] = m.Start.Bytes[k] + figures->Bytes[k];
  const int k = OutOfBounds(now, m.Start, most);
  if (k >= 0) {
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
      const int k = OutOfBounds(now, undo.Sizes, undo.From);
      if (k >= 0) {
        plan.Refused = Refuse(Refusal::TWhy::CutUndoOutOfBounds, undo.Time, k,
                              now, undo.Sizes, undo.From);
        return plan;
      }
      plan.Action = UndoPlan::TAction::FinishUndo;
      return plan;
    }
    case MergeHistory::TPending::CutMerge: {
      const MergeRecord& m = *h.LastMerge();
      plan.Refused =
          Refuse(Refusal::TWhy::UndoAfterCutMerge, m.Time, -1, now, now, now);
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
  const int k = OutOfBounds(now, m->End, m->End);
  if (k >= 0) {
    plan.Refused =
        Refuse(Refusal::TWhy::UndoMovedOn, m->Time, k, now, m->End, m->End);
    return plan;
  }
  plan.Action = UndoPlan::TAction::Undo;
  return plan;
}
