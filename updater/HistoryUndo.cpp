/*
 * Reads a client folder's merge history, or takes its last merge back by cutting the archives to
 * their sizes before it. The undo holds the archives, opens the history, lets PlanUndo decide from
 * the recorded events and the sizes measured under that hold, then records, cuts and records the
 * end.
 */
#include "updater/HistoryUndo.h"

#include "platform/Clock.h"
#include "platform/Exceptions.h"
#include "updater/CutBack.h"
#include "updater/Recovery.h"
#include "updater/RefusalError.h"

namespace {

std::unique_ptr<HistoryFile> Locate(TFileSystem& fs, const UpdatePaths& p,
                                    const std::string& folder) {
  if (folder.empty()) throw EUpdateError(TUpdateErrorId::NoHistoryFolder, {});
  return std::make_unique<HistoryFile>(fs, folder, p.Root);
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
                         const std::string& folder) {
  std::unique_ptr<HistoryFile> history = Locate(fs, p, folder);
  UndoReport report;
  report.HistoryPath = history->Path();
  // Tested before the archives are opened, so a client without a history is refused without
  // touching them.
  if (!fs.FileExists(history->Path()))
    throw EUpdateError(TUpdateErrorId::NothingToUndo, {p.Root});
  // The archives first, as a merge takes them: a merge under way holds
  // them, and this undo is refused.
  const OpenArchives open = OpenClientArchives(fs, p, fmOpenReadWrite);
  const ClientArchives& archives = open.Files;
  history->OpenToAppend(SecondsSinceEpoch());

  const FourSizes now = SizesOf(archives);
  const UndoPlan plan = PlanUndo(history->History(), now);
  if (plan.Action == UndoPlan::TAction::Refuse)
    throw RefusalError(plan.Refused, p, history->Path());
  report.Time = plan.Time;
  // Measured, not recorded: an undo being finished may already be partway, below plan.From.
  report.From = now;
  report.To = plan.To;
  if (plan.Action == UndoPlan::TAction::FinishUndo) {
    report.FinishedCutUndo = true;
  } else {
    // Copied before Append, as plan.Merge points into the history's own records.
    report.Set = plan.Merge->Set;
    HistoryEvent undo;
    undo.Kind = HistoryEvent::TKind::Undo;
    undo.Time = SecondsSinceEpoch();
    // Both ends bound a later run: for an archive merged from 1000 to 1500 bytes, PlanUndo accepts
    // 1000 to 1500 and finishes at 1000.
    undo.From = plan.From;
    undo.Sizes = plan.To;
    history->Append(undo);  // a failure refuses the undo: nothing is cut
  }
  CutBack(archives, plan.To);
  HistoryEvent undone;
  undone.Kind = HistoryEvent::TKind::Undone;
  undone.Time = SecondsSinceEpoch();
  // The archives are cut by now, so a failure is reported beside the result instead of thrown.
  try {
    history->Append(undone);
  } catch (const Exception&) {
    report.HistoryProblem = std::current_exception();
  }
  return report;
}
