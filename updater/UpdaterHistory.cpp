// The Updater's use of the merge history: opened with the eight files, read
// before a merge or a check to finish what an earlier run left unfinished,
// and written around each pass. Writing it never fails a merge: a history
// that cannot be kept is given up for the run (HistoryProblem says why),
// and the merge goes on as it would without one.
#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "updater/Checksum.h"
#include "updater/CutBack.h"
#include "updater/HistoryFile.h"
#include "updater/Recovery.h"
#include "updater/RefusalError.h"
#include "updater/Updater.h"

void Updater::OpenHistory(bool toAppend) {
  History_.reset();
  HistoryProblem_ = nullptr;
  HistoryPath_.clear();
  try {
    if (HistoryFolder.empty())
      throw EUpdateError(TUpdateErrorId::NoHistoryFolder, {});
    auto history =
        std::make_unique<HistoryFile>(FileSystem_, HistoryFolder, Paths_.Root);
    HistoryPath_ = history->Path();
    if (toAppend)
      history->OpenToAppend(SecondsSinceEpoch());
    else
      history->Read();
    History_ = std::move(history);
  } catch (const Exception&) {
    HistoryProblem_ = std::current_exception();
  }
}

SetIdentity Updater::IdentifySet() {
  // The transfer buffer is free until the pass begins.
  Fnv1a64 hash;
  for (int64_t at = 0; at < UpdateIndexSize;) {
    const size_t n = size_t(
        std::min<int64_t>(UpdateIndexSize - at, int64_t(TransferBufferSize)));
    AinfoIn->SetPosition(at);
    AinfoIn->ReadBuffer(TransferBuffer, n);
    hash.Add(TransferBuffer, n);
    at += int64_t(n);
  }
  SetIdentity set;
  // The index's size as Open took it, which the pass goes by.
  for (TArchive k : kArchives)
    set.Files[k] = k == TArchive::Animeinfo ? UpdateIndexSize : In(k)->Size();
  set.IndexHash = hash.Value();
  return set;
}

FourSizes Updater::ClientSizes() { return SizesOf(Client()); }

bool Updater::RecoverFromHistory() {
  Recovered_.clear();
  MergedBefore_ = false;
  StartMark_ = -1;
  if (!History_) return true;
  StopIfAsked();
  Present_ = IdentifySet();
  const ClientArchives archives = Client();
  FourSizes figures;
  bool haveFigures = false;
  while (History_) {
    const FourSizes now = SizesOf(archives);
    const RecoveryPlan plan = PlanRecovery(History_->History(), Present_, now,
                                           haveFigures ? &figures : nullptr);
    switch (plan.Action) {
      case RecoveryPlan::TAction::Merge:
        return true;
      case RecoveryPlan::TAction::NeedFigures:
        // What this set can append, as a check finds it.
        figures = CheckWalk(nullptr).Appended;
        haveFigures = true;
        continue;
      case RecoveryPlan::TAction::Refuse:
        throw RefusalError(plan.Refused, Paths_, History_->Path());
      case RecoveryPlan::TAction::CutBack: {
        CutBack(archives, plan.CutTo);
        Recovered_.push_back(
            {RecoveryNote::TKind::CutBack, plan.Time, now, plan.CutTo});
        // Settled: should this pass's own lines have to be taken back, the
        // history must not send the next run after the old pass again.
        HistoryEvent recovered;
        recovered.Kind = HistoryEvent::TKind::Recovered;
        Record(recovered, -1);
        return true;
      }
      case RecoveryPlan::TAction::DeleteOnly:
        Recovered_.push_back(
            {RecoveryNote::TKind::MergedBefore, plan.Time, now, now});
        MergedBefore_ = true;
        return false;
      case RecoveryPlan::TAction::FinishUndo: {
        CutBack(archives, plan.CutTo);
        Recovered_.push_back(
            {RecoveryNote::TKind::UndoFinished, plan.Time, now, plan.CutTo});
        HistoryEvent undone;
        undone.Kind = HistoryEvent::TKind::Undone;
        Record(undone, -1);
        continue;  // and on to what comes after it
      }
    }
  }
  return true;
}

void Updater::PlanCheck(MergeTotals& t) {
  Recovered_.clear();
  MergedBefore_ = false;
  if (!History_) return;
  const SetIdentity present = IdentifySet();
  const FourSizes& figures = t.Appended;
  const FourSizes now = ClientSizes();
  const RecoveryPlan plan =
      PlanRecovery(History_->History(), present, now, &figures);
  switch (plan.Action) {
    case RecoveryPlan::TAction::Merge:
    case RecoveryPlan::TAction::NeedFigures:
      return;
    case RecoveryPlan::TAction::Refuse:
      throw RefusalError(plan.Refused, Paths_, History_->Path());
    case RecoveryPlan::TAction::DeleteOnly:
      Recovered_.push_back(
          {RecoveryNote::TKind::MergedBefore, plan.Time, now, now});
      MergedBefore_ = true;
      return;
    case RecoveryPlan::TAction::CutBack:
    case RecoveryPlan::TAction::FinishUndo:
      break;
  }
  Recovered_.push_back({plan.Action == RecoveryPlan::TAction::CutBack
                            ? RecoveryNote::TKind::CutBack
                            : RecoveryNote::TKind::UndoFinished,
                        plan.Time, now, plan.CutTo});
  // The merge would start where the cut leaves the archives; the cut takes
  // any partial record with it.
  t.Start = plan.CutTo;
  Repairs_.clear();
}

void Updater::Record(const HistoryEvent& event, int64_t cutTo) {
  if (!History_) return;
  HistoryEvent e = event;
  e.Time = SecondsSinceEpoch();
  try {
    History_->Append(e);
  } catch (const Exception&) {
    if (!HistoryProblem_) HistoryProblem_ = std::current_exception();
    GiveUpHistory(cutTo);
  }
}

void Updater::GiveUpHistory(int64_t cutTo) {
  // The history must not claim a pass that it cannot follow to its end: a
  // start line left alone would have the next run cut back a merge that
  // stood.
  if (cutTo >= 0 && History_) {
    try {
      History_->CutBackTo(cutTo);
    } catch (const Exception&) {
    }
  }
  History_.reset();
}

void Updater::RecordStart(const MergeTotals& t) {
  if (!History_) return;
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Merge;
  e.Set = Present_;
  e.Sizes = t.Start;
  StartMark_ = History_->Length();
  Record(e, StartMark_);
}

void Updater::RecordEnd(const FourSizes& end) {
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Merged;
  e.Sizes = end;
  Record(e, StartMark_);
}

void Updater::ForgetStart() {
  if (!History_ || StartMark_ < 0) return;
  try {
    History_->CutBackTo(StartMark_);
  } catch (const Exception&) {
    if (!HistoryProblem_) HistoryProblem_ = std::current_exception();
  }
  History_.reset();
}
