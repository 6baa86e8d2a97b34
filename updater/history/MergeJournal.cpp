#include "updater/history/MergeJournal.h"

#include "platform/Exceptions.h"
#include "updater/history/CutBack.h"
#include "updater/history/HistoryByContent.h"
#include "updater/history/HistoryFile.h"
#include "updater/history/RefusalError.h"
#include "updater/history/SameClient.h"
#include "updater/messages/UpdateErrors.h"

namespace {

// The note a plan leaves, if any: the one place that says which plan is
// which kind of recovery.
bool NoteOf(RecoveryPlan::TAction action, RecoveryNote::TKind* kind) {
  using A = RecoveryPlan::TAction;
  using K = RecoveryNote::TKind;
  switch (action) {
    case A::CutBack:
      *kind = K::CutBack;
      return true;
    case A::Settle:
      *kind = K::Settled;
      return true;
    case A::DeleteOnly:
      *kind = K::MergedBefore;
      return true;
    case A::RecordEnd:
      *kind = K::EndRecorded;
      return true;
    case A::FinishUndo:
      *kind = K::UndoFinished;
      return true;
    case A::Merge:
    case A::NeedFigures:
    case A::Refuse:
      break;
  }
  return false;
}

}  // namespace

MergeJournal::MergeJournal(TFileSystem& fileSystem) : FileSystem_(fileSystem) {}

MergeJournal::~MergeJournal() = default;

void MergeJournal::Open(const std::string& folder, const std::string& root,
                        const ClientArchives& client, bool toAppend) {
  File_.reset();
  Writable_ = false;
  Problem_ = nullptr;
  Path_.clear();
  StartMark_ = -1;
  std::exception_ptr refusal;
  bool searched = false;
  try {
    if (folder.empty()) throw EUpdateError(TMsg::NoHistoryFolder, {});
    auto file = std::make_unique<HistoryFile>(FileSystem_, folder, root);
    Path_ = file->Path();
    // No history of its own yet: one found by content is taken up before
    // a file is made for it (else once it is read, below).
    if (toAppend && !FileSystem_.FileExists(file->Path()) &&
        !FileSystem_.FileExists(file->EarlierPath())) {
      searched = true;
      try {
        TakeUpByContent(FileSystem_, *file, client);
      } catch (const Exception&) {
      }
    }
    try {
      if (toAppend) {
        try {
          Patiently([&] { file->OpenToAppend(FileSystem_.Now()); });
          Writable_ = true;
        } catch (const Exception&) {
          // Read still: what it says of a run cut short must not be passed
          // over (a merge then refuses rather than merge a set twice).
          Problem_ = std::current_exception();
          if (HeldError(Problem_)) throw;
          Patiently([&] { file->Read(); });
        }
      } else {
        Patiently([&] { file->Read(); });
      }
      File_ = std::move(file);
    } catch (const Exception& error) {
      if (!Problem_) Problem_ = std::current_exception();
      // Only where no history can be (a file in the place of its folder)
      // is there none to follow: one held by another run, or that cannot be
      // read, may record a pass cut short, and merging past it would merge
      // a set twice; merging while it is held would leave this merge
      // unrecorded.
      const auto* open = dynamic_cast<const EFOpenError*>(&error);
      if (!open || open->Detail.Fault != TFileFault::NotRegular ||
          FileSystem_.FolderExists(folder)) {
        const std::exception_ptr why = std::current_exception();
        refusal = std::make_exception_ptr(EUpdateError(
            HeldError(why) ? TMsg::HistoryHeld : TMsg::HistoryUnreadable,
            {Path_, why}));
        Problem_ = nullptr;  // the refusal says it
      }
      throw;
    }
  } catch (const Exception&) {
    if (!Problem_ && !refusal) Problem_ = std::current_exception();
    File_.reset();
  }
  if (refusal) std::rethrow_exception(refusal);
  if (!searched) TakeUpFoundByContent(client);
}

bool MergeJournal::HeldError(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const EFOpenError& e) {
    return e.Detail.Fault == TFileFault::Held;
  } catch (...) {
  }
  return false;
}

void MergeJournal::Patiently(const std::function<void()>& open) {
  // Readers hold the history only while they read it: fifteen seconds are
  // ample even on a loaded machine, and a merge refuses (changing nothing)
  // rather than wait on.
  constexpr int kPollMs = 100, kWaitMs = 15000;
  for (int waited = 0;; waited += kPollMs) {
    try {
      open();
      return;
    } catch (const EFOpenError& e) {
      if (e.Detail.Fault != TFileFault::Held || waited >= kWaitMs) throw;
      if (waited == 0 && OnWait) OnWait(Path_);
      FileSystem_.Pause(kPollMs);
    }
  }
}

void MergeJournal::Close() { File_.reset(); }

const MergeHistory* MergeJournal::History() const {
  return File_ ? &File_->History() : nullptr;
}

RecoveryPlan MergeJournal::Plan(const SetIdentity& present,
                                const ClientArchives& client,
                                const TProvePass& prove) {
  const FourSizes now = SizesOf(client);
  const MergeHistory& history = File_->History();
  const SameClientCheck check(history, File_->FolderIdentity(), client);
  const TSameClient same = std::cref(check);
  const int64_t started = FileSystem_.StartTime();
  RecoveryPlan plan =
      PlanRecovery(history, present, now, nullptr, same, started);
  if (plan.Action != RecoveryPlan::TAction::NeedFigures) return plan;
  // This set's pass from where the last one began, held against what the
  // archives hold there: never counted from the leftovers.
  const PassProof proof = prove(history.LastMerge()->Start);
  return PlanRecovery(history, present, now, &proof, same, started);
}

RecoveryPlan MergeJournal::Recover(const SetIdentity& present,
                                   const ClientArchives& client,
                                   const UpdatePaths& paths,
                                   const TProvePass& prove, bool write,
                                   std::vector<RecoveryNote>& notes) {
  using A = RecoveryPlan::TAction;
  using K = RecoveryNote::TKind;
  while (File_) {
    const FourSizes now = SizesOf(client);
    const RecoveryPlan plan = Plan(present, client, prove);
    if (plan.Action == A::Refuse)
      throw RefusalError(plan.Refused, paths, Path_);
    K kind;
    if (!NoteOf(plan.Action, &kind)) return plan;
    const bool cuts = plan.Action == A::CutBack || plan.Action == A::FinishUndo;
    if (write && kind != K::MergedBefore) {
      RequireWritable();
      if (cuts) CutBack(client, plan.CutTo);
    }
    notes.push_back({kind, plan.Time, now, cuts ? plan.CutTo : now});
    if (write && kind == K::EndRecorded) {
      // Its end, as the pass would have recorded it: the set is then
      // deleted as that of any merge that ended.
      RecordEnd(plan.End);
      return plan;
    }
    if (!write || kind == K::MergedBefore) return plan;
    HistoryEvent done;
    // Settled: should this pass's own lines have to be taken back, the
    // history must not send the next run after the old pass again.
    done.Kind = kind == K::UndoFinished ? HistoryEvent::TKind::Undone
                                        : HistoryEvent::TKind::Recovered;
    Record(done, File_->Length());
    // Unnoted, the next run would find the pass or undo unfinished, past
    // archives that this merge moved on, and refuse, or cut: it is left
    // for the next run to note, from archives as the recovery left them.
    if (!File_) {
      const std::exception_ptr cause = Problem_;
      Problem_ = nullptr;  // the refusal says it
      throw EUpdateError(TMsg::HistoryNoteUnwritable, {Path_, cause});
    }
    // A finished undo: on to what comes before it.
    if (kind != K::UndoFinished) return plan;
  }
  return RecoveryPlan();
}

void MergeJournal::TakeUpFoundByContent(const ClientArchives& client) {
  if (!File_) return;
  try {
    if (TakeUpByContent(FileSystem_, *File_, client, Writable_))
      Path_ = File_->Path();
  } catch (const Exception&) {
    // Not taken up: the history found is still where it was, and says what
    // a merge must not pass over. Followed from there, only read.
    if (!Problem_) Problem_ = std::current_exception();
    Writable_ = false;
    HistoryFound found;
    try {
      if (FindHistoryByContent(FileSystem_, *File_, client, false, &found)) {
        auto read = std::make_unique<HistoryFile>(FileSystem_, File_->Folder(),
                                                  File_->FullRoot());
        read->ReadInPlace(found.Path);
        File_ = std::move(read);
        Path_ = File_->Path();
      }
    } catch (const Exception&) {
    }
  }
}

void MergeJournal::RequireWritable() const {
  if (Writable_) return;
  throw EUpdateError(TMsg::HistoryUnwritable, {Path_, Problem_});
}

void MergeJournal::Record(HistoryEvent event, int64_t cutTo) {
  if (!File_) return;
  if (!Writable_) {  // only read: Problem says why
    File_.reset();
    return;
  }
  event.Time = FileSystem_.Now();
  try {
    File_->Append(event);
  } catch (const Exception&) {
    if (!Problem_) Problem_ = std::current_exception();
    GiveUp(cutTo);
  }
}

void MergeJournal::GiveUp(int64_t cutTo) {
  // The history must not claim a pass that it cannot follow to its end: a
  // start line left alone would have the next run cut back a merge that
  // stood.
  if (cutTo >= 0 && File_) {
    try {
      File_->CutBackTo(cutTo);
    } catch (const Exception&) {
    }
  }
  File_.reset();
}

void MergeJournal::RecordStart(const SetIdentity& set,
                               const ClientArchives& client,
                               const FourSizes& start) {
  StartMark_ = -1;
  if (!File_) return;
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Merge;
  e.Set = set;
  e.Sizes = start;
  // The client it begins on, so that a later run cuts back no other.
  FingerprintInto(e, File_->FolderIdentity(), client, start);
  StartMark_ = File_->Length();
  Record(e, StartMark_);
}

void MergeJournal::RecordEnd(const FourSizes& end) {
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Merged;
  e.Sizes = end;
  Record(e, StartMark_);
}

void MergeJournal::ForgetStart() {
  if (!File_ || StartMark_ < 0) return;
  try {
    File_->CutBackTo(StartMark_);
  } catch (const Exception&) {
    if (!Problem_) Problem_ = std::current_exception();
  }
  File_.reset();
}

void MergeJournal::RecordDeleted() {
  HistoryEvent deleted;
  deleted.Kind = HistoryEvent::TKind::Deleted;
  Record(deleted, -1);
}
