#include "updater/history/HistoryUndo.h"

#include "platform/Exceptions.h"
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

void StopIfAsked(const std::atomic<bool>* stop, bool midway) {
  if (stop && stop->load()) throw EUndoInterrupted(midway);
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
  // A folder whose identity changed since a pass or undo was cut short.
  if (TakeUpByContent(fs, *history, archives))
    report.HistoryPath = history->Path();

  const FourSizes now = SizesOf(archives);
  const std::string identity = history->FolderIdentity();
  const SameClientCheck check(history->History(), identity, archives);
  const TSameClient same = std::cref(check);
  const UndoPlan plan = PlanUndo(history->History(), now, same, fs.StartTime());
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
