#include "updater/history/HistoryUndo.h"

#include "platform/Exceptions.h"
#include "updater/history/ClientFingerprint.h"
#include "updater/history/ContentHash.h"
#include "updater/history/CutBack.h"
#include "updater/history/HistoryByContent.h"
#include "updater/history/Recovery.h"
#include "updater/history/RefusalError.h"
#include "updater/history/SameClient.h"

namespace {

std::unique_ptr<HistoryFile> Locate(TFileSystem& fs, const UpdatePaths& p,
                                    const std::string& folder) {
  if (folder.empty()) throw EUpdateError(TMsg::NoHistoryFolder, {});
  return std::make_unique<HistoryFile>(fs, folder, p.Root);
}

// The midway flag travels in the exception, so the caller can tell an untouched client from one
// possibly part cut. A null stop never interrupts.
void StopIfAsked(const std::atomic<bool>* stop, bool midway) {
  if (stop && stop->load()) throw EUndoInterrupted(midway);
}

// What the undo plans are decided on, for the client archives as they are.
RecoveryFacts UndoFacts(const MergeHistory& h, const ClientArchives& archives,
                        const TSameClient& same) {
  RecoveryFacts facts;
  facts.Now = SizesOf(archives);
  facts.SameClient = same;
  if (h.Pending() != MergeHistory::TPending::CutUndo) return facts;
  const HistoryEvent& undo = h.PendingUndo();
  for (TArchive k : kArchives)
    facts.UncutHeld[k] = facts.Now[k] == undo.From[k] &&
                         (!undo.HasCut || undo.From[k] == undo.Sizes[k] ||
                          ContentHashOfRange(*archives[k], undo.Sizes[k],
                                             undo.From[k]) == undo.Cut[k]);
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

std::unique_ptr<HistoryFile> ReadHistoryOf(TFileSystem& fs,
                                           const UpdatePaths& p,
                                           const std::string& folder) {
  std::unique_ptr<HistoryFile> history = Locate(fs, p, folder);
  history->Read();
  return history;
}

UndoReport UndoLastMerge(TFileSystem& fs, const UpdatePaths& p,
                         const std::string& folder,
                         const std::atomic<bool>* stop) {
  std::unique_ptr<HistoryFile> history = Locate(fs, p, folder);
  UndoReport report;
  report.HistoryPath = history->Path();
  // The archives first, as a merge takes them: a merge under way holds
  // them, and this undo is refused.
  const OpenArchives open = OpenClientArchives(fs, p, fmOpenReadWrite);
  const ClientArchives& archives = open.Files;
  history->OpenToAppend(fs.Now());
  const std::string identity = history->FolderIdentity();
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
  if (TakeUpByContent(fs, *history, archives, here))
    report.HistoryPath = history->Path();

  const FourSizes now = SizesOf(archives);
  const SameClientCheck check(history->History(), identity, archives);
  const UndoPlan plan =
      PlanUndo(history->History(),
               UndoFacts(history->History(), archives, std::cref(check)),
               EndHeld(history->History(), archives));
  if (plan.Action == UndoPlan::TAction::Refuse)
    throw RefusalError(plan.Refused, p, history->Path());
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
    undo.Time = fs.Now();
    undo.From = plan.From;
    undo.Sizes = plan.To;
    FingerprintInto(undo, identity, archives, plan.To);
    // What proves, should the undo be cut short, that an archive not yet
    // cut still holds the merge's bytes.
    const std::string boot = fs.BootIdentity();
    undo.HasBoot = !boot.empty();
    undo.Boot = BootHash(boot);
    undo.HasCut = true;
    for (TArchive k : kArchives)
      undo.Cut[k] = ContentHashOfRange(*archives[k], plan.To[k], plan.From[k]);
    history->Append(undo);  // a failure refuses the undo: nothing is cut
  }
  CutBack(archives, plan.To, [stop] { StopIfAsked(stop, true); });
  HistoryEvent undone;
  undone.Kind = HistoryEvent::TKind::Undone;
  undone.Time = fs.Now();
  try {
    history->Append(undone);
  } catch (const Exception&) {
    report.HistoryProblem = std::current_exception();
  }
  return report;
}

ForgetReport ForgetCutShort(TFileSystem& fs, const UpdatePaths& p,
                            const std::string& folder) {
  std::unique_ptr<HistoryFile> history = Locate(fs, p, folder);
  ForgetReport report;
  report.HistoryPath = history->Path();
  history->OpenToAppend(fs.Now());
  const MergeHistory& h = history->History();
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
    for (TArchive k : kArchives) report.Now[k] = fs.FileSizeByName(p.Client[k]);
    report.KnownSizes = true;
  } catch (const Exception&) {
  }
  HistoryEvent forgotten;
  forgotten.Kind = HistoryEvent::TKind::Forgotten;
  forgotten.Time = fs.Now();
  history->Append(forgotten);
  return report;
}
