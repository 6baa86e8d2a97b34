#include "updater/history/HistoryJournal.h"

#include "platform/Exceptions.h"
#include "updater/history/ClientFingerprint.h"
#include "updater/history/ContentHash.h"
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
    case A::Continue:
      *kind = K::Continued;
      return true;
    case A::Merge:
    case A::NeedFigures:
    case A::NeedPartFigures:
    case A::Refuse:
      break;
  }
  return false;
}

}  // namespace

HistoryJournal::HistoryJournal(TFileSystem& fileSystem)
    : FileSystem_(fileSystem) {}

HistoryJournal::~HistoryJournal() = default;

void HistoryJournal::Open(const std::string& folder, const std::string& root,
                          bool toAppend) {
  File_.reset();
  Writable_ = false;
  Problem_ = nullptr;
  Path_.clear();
  StartMark_ = -1;
  std::exception_ptr refusal;
  try {
    if (folder.empty()) throw EUpdateError(TMsg::NoHistoryFolder, {});
    auto file = std::make_unique<HistoryFile>(FileSystem_, folder, root);
    Path_ = file->Path();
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
}

bool HistoryJournal::HeldError(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const EFOpenError& e) {
    return e.Detail.Fault == TFileFault::Held;
  } catch (...) {
  }
  return false;
}

void HistoryJournal::Patiently(const std::function<void()>& open) {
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

void HistoryJournal::Close() { File_.reset(); }

const MergeHistory* HistoryJournal::History() const {
  return File_ ? &File_->History() : nullptr;
}

std::vector<std::pair<std::string, MergeHistory>>
HistoryJournal::OtherHistories() const {
  if (!File_) return {};
  return ::OtherHistories(FileSystem_, *File_);
}

namespace {

// Each archive not yet cut by the undo pending still holds the bytes the
// undo cuts: where the merge ended, with the content the undo recorded of
// them (an undo of an earlier version recorded none: its size then).
PerArchive<bool> UncutHeld(const HistoryEvent& undo,
                           const ClientArchives& client) {
  PerArchive<bool> held;
  for (TArchive k : kArchives) {
    if (client[k]->Size() != undo.From[k]) continue;
    held[k] = !undo.HasCut || undo.From[k] == undo.Sizes[k] ||
              ContentHashOfRange(*client[k], undo.Sizes[k], undo.From[k]) ==
                  undo.Cut[k];
  }
  return held;
}

// Whether a plan for a history found by content acts on what its event
// left in this client: the bytes of its pass (or their proven end), its
// merged set, or archives its undo has still to cut. A client at the pass's
// start, or at the undo's end, holds nothing of it.
bool ActsHere(const RecoveryPlan& plan, const FourSizes& now) {
  using A = RecoveryPlan::TAction;
  switch (plan.Action) {
    case A::CutBack:
      return plan.FoundBytes;
    case A::RecordEnd:
    case A::DeleteOnly:
    case A::Continue:
      return true;
    case A::FinishUndo:
      return now != plan.CutTo;
    case A::Refuse:
      // Animations of the pass that the game reaches are here: merging
      // past them would add them twice.
      return plan.Refused.Why == TMsg::CutMergeForeignReached;
    case A::Merge:
    case A::NeedFigures:
    case A::NeedPartFigures:
    case A::Settle:
      break;
  }
  return false;
}

}  // namespace

RecoveryPlan HistoryJournal::Plan(const MergeHistory& history,
                                  const TPresentSet& present,
                                  const ClientArchives& client,
                                  const TProvePass& prove) {
  RecoveryFacts facts;
  facts.Now = SizesOf(client);
  const SameClientCheck check(history, File_->FolderIdentity(), client);
  facts.SameClient = std::cref(check);
  const MergeRecord* last = history.LastMerge();
  switch (history.Pending()) {
    case MergeHistory::TPending::CutMerge:
    case MergeHistory::TPending::NotDeleted:
      facts.Present = present(last->Set.HasContent, last->Set.Sum);
      facts.Boot =
          BootSince(last->HasBoot, last->Boot, FileSystem_.BootIdentity());
      break;
    case MergeHistory::TPending::CutUndo:
      facts.UncutHeld = UncutHeld(history.PendingUndo(), client);
      break;
    case MergeHistory::TPending::None:
      break;
  }
  RecoveryPlan plan = PlanRecovery(history, facts);
  if (plan.Action != RecoveryPlan::TAction::NeedFigures) return plan;
  // This set's pass from where the last one began, held against what the
  // archives hold there: never counted from the leftovers.
  const PassProof proof = prove(*last, -1);
  facts.Proof = &proof;
  plan = PlanRecovery(history, facts);
  if (plan.Action != RecoveryPlan::TAction::NeedPartFigures) return plan;
  // Its first animations alone, those whose records the game reaches.
  const PassProof part = prove(*last, plan.Records);
  facts.PartProof = &part;
  return PlanRecovery(history, facts);
}

void HistoryJournal::TakeUpFoundByContent(const ClientArchives& client,
                                          const TPresentSet& present,
                                          const TProvePass& prove) {
  if (!File_) return;
  const auto here = [&](const MergeHistory& found) {
    try {
      return ActsHere(Plan(found, present, client, prove), SizesOf(client));
    } catch (const Exception&) {
      return false;  // not proven here
    }
  };
  try {
    TakeUp(client, here, Writable_);
  } catch (const Exception&) {
    // Not taken up: the history found is still where it was, and says what
    // a merge must not pass over. Followed from there, only read.
    if (!Problem_) Problem_ = std::current_exception();
    Writable_ = false;
    try {
      auto read = std::make_unique<HistoryFile>(FileSystem_, File_->Folder(),
                                                File_->FullRoot());
      read->Read();
      if (TakeUpByContent(FileSystem_, *read, client, here, false)) {
        File_ = std::move(read);
        Path_ = File_->Path();
      }
    } catch (const Exception&) {
    }
  }
}

RecoveryPlan HistoryJournal::Recover(const TPresentSet& present,
                                     const ClientArchives& client,
                                     const UpdatePaths& paths,
                                     const TProvePass& prove, bool write,
                                     bool again,
                                     std::vector<RecoveryNote>& notes) {
  using A = RecoveryPlan::TAction;
  using K = RecoveryNote::TKind;
  while (File_) {
    const FourSizes now = SizesOf(client);
    const RecoveryPlan plan = Plan(File_->History(), present, client, prove);
    if (plan.Action == A::Refuse)
      throw RefusalError(plan.Refused, paths, Path_);
    // Merged again as asked: a merge of the set that ended stands.
    if (again && plan.Action == A::DeleteOnly) return RecoveryPlan();
    K kind;
    if (!NoteOf(plan.Action, &kind)) return plan;
    const bool cuts = plan.Action == A::CutBack || plan.Action == A::FinishUndo;
    if (write && kind != K::MergedBefore) {
      RequireWritable();
      if (cuts) CutBack(client, plan.CutTo);
    }
    if (kind == K::EndRecorded) {
      if (!again) notes.push_back({kind, plan.Time, now, plan.End});
      if (!write) return again ? RecoveryPlan() : plan;
      // Its end, as the pass would have recorded it, once its bytes are
      // surely on the device (a kill leaves them with the system only):
      // the set is then deleted as that of any merge that ended, or, asked
      // again, merged once more after it.
      for (TArchive k : kArchives) client[k]->Flush();
      // With the set's sums, as the pass would have recorded them.
      SetIdentity sums;
      try {
        sums = present(true, TSum::Xxh3);
      } catch (const Exception&) {
        sums.HasContent = false;
      }
      RecordEnd(client, plan.End, sums);
      return again ? RecoveryPlan() : plan;
    }
    notes.push_back(
        {kind, plan.Time, now, cuts ? plan.CutTo : now, plan.Records});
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

void HistoryJournal::RequireWritable() const {
  if (Writable_) return;
  throw EUpdateError(TMsg::HistoryUnwritable, {Path_, Problem_});
}

void HistoryJournal::Record(HistoryEvent event, int64_t cutTo) {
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

void HistoryJournal::GiveUp(int64_t cutTo) {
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

void HistoryJournal::RecordStart(const SetIdentity& set,
                                 const ClientArchives& client,
                                 const FourSizes& start,
                                 const FourSizes& buffers,
                                 int64_t firstRecord) {
  StartMark_ = -1;
  if (!File_) return;
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Merge;
  e.Set = set;
  e.Set.HasContent = false;  // the sums go with the end (see RecordEnd)
  e.Sizes = start;
  // The client it begins on, so that a later run cuts back no other.
  FingerprintInto(e, File_->FolderIdentity(), client, start);
  // What a later run needs to tell its moments: whether the system started
  // again since, and where the pass flushes.
  const std::string boot = FileSystem_.BootIdentity();
  e.HasBoot = !boot.empty();
  e.Boot = BootHash(boot);
  e.HasBuffers = true;
  e.Buffers = buffers;
  e.FirstRecord = firstRecord;
  StartMark_ = File_->Length();
  Record(e, StartMark_);
}

void HistoryJournal::RecordEnd(const ClientArchives& client,
                               const FourSizes& end,
                               const SetIdentity& sums) {
  if (!File_) return;
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Merged;
  e.Sizes = end;
  if (sums.HasContent) {
    e.Set.HasContent = true;
    e.Set.Sum = sums.Sum;
    e.Set.Content = sums.Content;
  }
  // What an undo finds there, by content.
  try {
    e.HasContent = ClientContentFingerprint(client, end, &e.Content);
  } catch (const Exception&) {
    e.HasContent = false;
  }
  Record(e, StartMark_);
}

void HistoryJournal::ForgetStart() {
  if (!File_ || StartMark_ < 0) return;
  try {
    File_->CutBackTo(StartMark_);
  } catch (const Exception&) {
    if (!Problem_) Problem_ = std::current_exception();
  }
  File_.reset();
}

void HistoryJournal::RecordDeleted() {
  HistoryEvent deleted;
  deleted.Kind = HistoryEvent::TKind::Deleted;
  Record(deleted, -1);
}

bool HistoryJournal::TakeUp(
    const ClientArchives& client,
    const std::function<bool(const MergeHistory&)>& here, bool write) {
  if (!TakeUpByContent(FileSystem_, *File_, client, here, write)) return false;
  Path_ = File_->Path();
  return true;
}

void HistoryJournal::Locate(const std::string& folder,
                            const std::string& root) {
  File_.reset();
  Writable_ = false;
  Problem_ = nullptr;
  if (folder.empty()) throw EUpdateError(TMsg::NoHistoryFolder, {});
  File_ = std::make_unique<HistoryFile>(FileSystem_, folder, root);
  Path_ = File_->Path();
}

void HistoryJournal::Read(const std::string& folder, const UpdatePaths& p) {
  Locate(folder, p.Root);
  File_->Read();
}

const std::string& HistoryJournal::Root() const {
  static const std::string none;
  return File_ ? File_->FullRoot() : none;
}

namespace {

void StopIfAsked(const std::atomic<bool>* stop, bool midway) {
  if (stop && stop->load()) throw EUndoInterrupted(midway);
}

// What the undo plans are decided on, for the client archives as they are.
RecoveryFacts UndoFacts(const MergeHistory& h, const ClientArchives& archives,
                        const TSameClient& same) {
  RecoveryFacts facts;
  facts.Now = SizesOf(archives);
  facts.SameClient = same;
  if (h.Pending() == MergeHistory::TPending::CutUndo)
    facts.UncutHeld = UncutHeld(h.PendingUndo(), archives);
  return facts;
}

// The archives hold, at the undoable merge's end, what its end line
// recorded there (true where it recorded nothing).
bool EndHeld(const MergeHistory& h, const ClientArchives& archives) {
  const MergeRecord* m = h.Undoable();
  if (!m || !m->HasEndContent) return true;
  uint64_t found = 0;
  return ClientContentFingerprint(archives, m->End, &found) &&
         found == m->EndContent;
}

}  // namespace

UndoReport HistoryJournal::UndoLast(const std::string& folder,
                                    const UpdatePaths& p,
                                    const std::atomic<bool>* stop) {
  Locate(folder, p.Root);
  UndoReport report;
  report.HistoryPath = Path_;
  // The archives first, as a merge takes them: a merge under way holds
  // them, and this undo is refused.
  const OpenArchives open = OpenClientArchives(FileSystem_, p, fmOpenReadWrite);
  const ClientArchives& archives = open.Files;
  File_->OpenToAppend(FileSystem_.Now());
  Writable_ = true;
  const std::string identity = File_->FolderIdentity();
  // A folder whose identity changed since an undo was cut short, where the
  // archives are as that undo leaves them (a pass cut short takes its set
  // to prove, which an undo has not).
  const auto here = [&](const MergeHistory& found) {
    if (found.Pending() != MergeHistory::TPending::CutUndo) return false;
    const SameClientCheck check(found, identity, archives);
    const UndoPlan plan =
        PlanUndo(found, UndoFacts(found, archives, std::cref(check)), true);
    return plan.Action == UndoPlan::TAction::FinishUndo &&
           SizesOf(archives) != plan.To;
  };
  if (TakeUp(archives, here, true)) report.HistoryPath = Path_;

  const MergeHistory& h = File_->History();
  const FourSizes now = SizesOf(archives);
  const SameClientCheck check(h, identity, archives);
  const UndoPlan plan = PlanUndo(h, UndoFacts(h, archives, std::cref(check)),
                                 EndHeld(h, archives));
  if (plan.Action == UndoPlan::TAction::Refuse)
    throw RefusalError(plan.Refused, p, Path_);
  report.Time = plan.Time;
  report.From = now;
  report.To = plan.To;
  StopIfAsked(stop, false);
  if (plan.Action == UndoPlan::TAction::FinishUndo) {
    report.FinishedCutUndo = true;
  } else {
    report.Set = plan.Merge->Set;
    HistoryEvent undo;
    undo.Kind = HistoryEvent::TKind::Undo;
    undo.Time = FileSystem_.Now();
    undo.From = plan.From;
    undo.Sizes = plan.To;
    FingerprintInto(undo, identity, archives, plan.To);
    // What proves, should the undo be cut short, that an archive not yet
    // cut still holds the merge's bytes.
    const std::string boot = FileSystem_.BootIdentity();
    undo.HasBoot = !boot.empty();
    undo.Boot = BootHash(boot);
    undo.HasCut = true;
    for (TArchive k : kArchives)
      undo.Cut[k] = ContentHashOfRange(*archives[k], plan.To[k], plan.From[k]);
    File_->Append(undo);  // a failure refuses the undo: nothing is cut
  }
  CutBack(archives, plan.To, [stop] { StopIfAsked(stop, true); });
  HistoryEvent undone;
  undone.Kind = HistoryEvent::TKind::Undone;
  undone.Time = FileSystem_.Now();
  try {
    File_->Append(undone);
  } catch (const Exception&) {
    report.HistoryProblem = std::current_exception();
  }
  return report;
}

ForgetReport HistoryJournal::ForgetCutShort(const std::string& folder,
                                            const UpdatePaths& p) {
  Locate(folder, p.Root);
  ForgetReport report;
  report.HistoryPath = Path_;
  File_->OpenToAppend(FileSystem_.Now());
  Writable_ = true;
  const MergeHistory& h = File_->History();
  switch (h.Pending()) {
    case MergeHistory::TPending::CutMerge:
      report.What = ForgetReport::TWhat::CutMerge;
      report.Time = h.LastMerge()->Time;
      report.Start = h.LastMerge()->Start;
      break;
    case MergeHistory::TPending::CutUndo:
      report.What = ForgetReport::TWhat::CutUndo;
      report.Time = h.PendingUndo().Time;
      report.Start = h.PendingUndo().Sizes;
      break;
    case MergeHistory::TPending::None:
    case MergeHistory::TPending::NotDeleted:
      return report;
  }
  try {
    for (TArchive k : kArchives)
      report.Now[k] = FileSystem_.FileSizeByName(p.Client[k]);
    report.KnownSizes = true;
  } catch (const Exception&) {
  }
  HistoryEvent forgotten;
  forgotten.Kind = HistoryEvent::TKind::Forgotten;
  forgotten.Time = FileSystem_.Now();
  File_->Append(forgotten);
  return report;
}

void HistoryJournal::OpenToRecord(const std::string& folder,
                                  const UpdatePaths& p) {
  Locate(folder, p.Root);
  Patiently([&] { File_->OpenToAppend(FileSystem_.Now()); });
  Writable_ = true;
}

const std::string& HistoryJournal::FolderIdentity() const {
  static const std::string none;
  return File_ ? File_->FolderIdentity() : none;
}

void HistoryJournal::RecordRemoval(const HistoryEvent& remove) {
  if (!File_ || !Writable_) throw EWriteError(ErrorDetail(Path_));
  HistoryEvent e = remove;
  e.Kind = HistoryEvent::TKind::Remove;
  e.Time = FileSystem_.Now();
  File_->Append(e);
}

void HistoryJournal::RecordRemovalEnd() {
  if (!File_ || !Writable_) throw EWriteError(ErrorDetail(Path_));
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Removed;
  e.Time = FileSystem_.Now();
  File_->Append(e);
}

void HistoryJournal::RecordRemovalGivenUp() {
  if (!File_ || !Writable_) throw EWriteError(ErrorDetail(Path_));
  HistoryEvent e;
  e.Kind = HistoryEvent::TKind::Forgotten;
  e.Time = FileSystem_.Now();
  File_->Append(e);
}
