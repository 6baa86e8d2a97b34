// The Updater's use of the merge history: opened with the eight files, read
// before a merge or a check to finish what an earlier run left unfinished,
// and written around each pass. Writing it never fails a merge: a history
// that cannot be kept is given up for the run (HistoryProblem says why),
// and the merge goes on as it would without one.
#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "updater/Checksum.h"
#include "updater/ClientFingerprint.h"
#include "updater/CutBack.h"
#include "updater/HistoryFile.h"
#include "updater/Recovery.h"
#include "updater/RefusalError.h"
#include "updater/Updater.h"

void Updater::OpenHistory(bool toAppend) {
  History_.reset();
  HistoryWritable_ = false;
  HistoryProblem_ = nullptr;
  HistoryPath_.clear();
  try {
    if (HistoryFolder.empty())
      throw EUpdateError(TUpdateErrorId::NoHistoryFolder, {});
    auto history =
        std::make_unique<HistoryFile>(FileSystem_, HistoryFolder, Paths_.Root);
    HistoryPath_ = history->Path();
    if (!toAppend) {
      history->Read();
      History_ = std::move(history);
      return;
    }
    try {
      history->OpenToAppend(SecondsSinceEpoch());
      HistoryWritable_ = true;
    } catch (const Exception&) {
      // Read still: what it says of a run cut short must not be passed
      // over (a merge then refuses rather than merge a set twice).
      HistoryProblem_ = std::current_exception();
      history->Read();
    }
    History_ = std::move(history);
  } catch (const Exception&) {
    if (!HistoryProblem_) HistoryProblem_ = std::current_exception();
    History_.reset();
  }
}

bool Updater::DeleteLeftovers() {
  Leftovers_ = LeftoverDeletion();
  std::vector<TArchive> left;
  for (TArchive k : kArchives)
    if (FileSystem_.FileExists(Paths_.Update(k))) left.push_back(k);
  if (left.empty() || left.size() == kArchiveCount || HistoryFolder.empty())
    return false;
  try {
    HistoryFile history(FileSystem_, HistoryFolder, Paths_.Root);
    history.Read();
    const MergeHistory& h = history.History();
    const MergeRecord* m = h.LastMerge();
    // Only the rest of the last merge's own set, on archives where that
    // merge left them: a set being put in place, or any other, stays.
    if (!m || !m->Completed || m->Undone ||
        (h.Pending() != MergeHistory::TPending::NotDeleted && !m->Deleted))
      return false;
    for (TArchive k : left)
      if (FileSystem_.FileSizeByName(Paths_.Update(k)) != m->Set.Files[k])
        return false;
    for (TArchive k : kArchives)
      if (FileSystem_.FileSizeByName(Paths_.Client(k)) != m->End[k])
        return false;
    if (left[0] == TArchive::Animeinfo && IndexHashOf() != m->Set.IndexHash)
      return false;
    Leftovers_.Time = m->Time;
    for (TArchive k : left) {
      long code = 0;
      if (FileSystem_.RemoveFile(Paths_.Update(k), &code))
        Leftovers_.Deleted.push_back(Paths_.Update(k));
      else
        Leftovers_.Undeleted.push_back(
            ErrorDetail(Paths_.Update(k),
                        code ? FileFaultOf(code) : TFileFault::None, code));
    }
    const bool indexGone = FileSystem_.FlushFolder(Paths_.Root) &&
                           !FileSystem_.FileExists(Paths_.Ainfo);
    if (indexGone && h.Pending() == MergeHistory::TPending::NotDeleted) {
      history.OpenToAppend(SecondsSinceEpoch());
      HistoryEvent deleted;
      deleted.Kind = HistoryEvent::TKind::Deleted;
      deleted.Time = SecondsSinceEpoch();
      history.Append(deleted);
    }
    return indexGone;
  } catch (const Exception&) {
    // Nothing is lost: what is left stays, as it was.
    return false;
  }
}

uint64_t Updater::IndexHashOf() {
  // Open already when the rest of the set turned out missing.
  std::unique_ptr<TStream> opened;
  TStream* file = AinfoIn.get();
  if (!file) {
    opened = FileSystem_.OpenFile(Paths_.Ainfo, fmOpenRead);
    file = opened.get();
  }
  Fnv1a64 hash;
  const int64_t size = file->Size();
  for (int64_t at = 0; at < size;) {
    const size_t n =
        size_t(std::min<int64_t>(size - at, int64_t(TransferBufferSize)));
    file->SetPosition(at);
    file->ReadBuffer(TransferBuffer, n);
    hash.Add(TransferBuffer, n);
    at += int64_t(n);
  }
  return hash.Value();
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

RecoveryPlan Updater::PlanFromHistory() {
  if (!History_) return RecoveryPlan();
  StopIfAsked();
  Present_ = IdentifySet();
  const FourSizes now = ClientSizes();
  const TSameClient same = [this](const FourSizes& at, uint64_t fingerprint) {
    return SameClient(at, fingerprint);
  };
  RecoveryPlan plan =
      PlanRecovery(History_->History(), Present_, now, nullptr, same);
  if (plan.Action != RecoveryPlan::TAction::NeedFigures) return plan;
  // What this set can append to the client the cut pass began on, counted
  // from where it began: never from the leftovers.
  const FourSizes figures =
      CountFrom(History_->History().LastMerge()->Start, nullptr).Appended;
  return PlanRecovery(History_->History(), Present_, now, &figures, same);
}

bool Updater::SameClient(const FourSizes& at, uint64_t fingerprint) {
  uint64_t now = 0;
  return ClientFingerprint(History_->FolderIdentity(), Client(), at, &now) &&
         now == fingerprint;
}

void Updater::Note(RecoveryNote::TKind kind, const RecoveryPlan& plan,
                   const FourSizes& now) {
  const bool cuts = kind == RecoveryNote::TKind::CutBack ||
                    kind == RecoveryNote::TKind::UndoFinished;
  Recovered_.push_back({kind, plan.Time, now, cuts ? plan.CutTo : now});
}

void Updater::RequireWritableHistory() {
  if (HistoryWritable_) return;
  throw EUpdateError(TUpdateErrorId::HistoryUnwritable, {History_->Path()},
                     TUpdateAction::Merge, HistoryProblem_);
}

bool Updater::RecoverFromHistory() {
  Recovered_.clear();
  MergedBefore_ = false;
  StartMark_ = -1;
  while (History_) {
    const FourSizes now = ClientSizes();
    const RecoveryPlan plan = PlanFromHistory();
    switch (plan.Action) {
      case RecoveryPlan::TAction::Merge:
      case RecoveryPlan::TAction::NeedFigures:
        return true;
      case RecoveryPlan::TAction::Refuse:
        throw RefusalError(plan.Refused, Paths_, History_->Path());
      case RecoveryPlan::TAction::DeleteOnly:
        Note(RecoveryNote::TKind::MergedBefore, plan, now);
        MergedBefore_ = true;
        return false;
      case RecoveryPlan::TAction::CutBack:
      case RecoveryPlan::TAction::Settle: {
        RequireWritableHistory();
        const bool cut = plan.Action == RecoveryPlan::TAction::CutBack;
        if (cut) CutBack(Client(), plan.CutTo);
        Note(cut ? RecoveryNote::TKind::CutBack : RecoveryNote::TKind::Settled,
             plan, now);
        // Settled: should this pass's own lines have to be taken back, the
        // history must not send the next run after the old pass again.
        HistoryEvent recovered;
        recovered.Kind = HistoryEvent::TKind::Recovered;
        Record(recovered, -1);
        return true;
      }
      case RecoveryPlan::TAction::FinishUndo: {
        RequireWritableHistory();
        CutBack(Client(), plan.CutTo);
        Note(RecoveryNote::TKind::UndoFinished, plan, now);
        HistoryEvent undone;
        undone.Kind = HistoryEvent::TKind::Undone;
        Record(undone, -1);
        continue;  // and on to what comes after it
      }
    }
  }
  return true;
}

void Updater::Record(const HistoryEvent& event, int64_t cutTo) {
  if (!History_) return;
  if (!HistoryWritable_) {  // only read: HistoryProblem says why
    History_.reset();
    return;
  }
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
  // The client it begins on, so that a later run cuts back no other.
  e.HasClient = ClientFingerprint(History_->FolderIdentity(), Client(), t.Start,
                                  &e.Client);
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
