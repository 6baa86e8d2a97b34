#include "cli/Run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Version.h"
#include "cli/HistoryReport.h"
#include "cli/Options.h"
#include "cli/ProgressBar.h"
#include "cli/Report.h"
#include "cli/Sha256.h"
#include "platform/Console.h"
#include "platform/Exceptions.h"
#include "platform/Interrupt.h"
#include "updater/Engine.h"
#include "updater/messages/Explain.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/text/Times.h"

namespace {

// The help of this system: its folders and its ways.
std::string UsageText(TLanguage l) {
  return SayUsage(l, kPathDelimiter == '\\');
}

void Err(const std::string& text) {
  ConsoleWrite(ConsoleStream::Err, "graphic-updater: " + text + "\n");
}

// Lets a waiting console close handler go once the work is over.
struct InterruptScope {
  InterruptScope() { CatchInterrupts(); }
  ~InterruptScope() { InterruptibleWorkDone(); }
};

// What the paths given name (the client folder, update sets): each must
// be there, and a mode other than a merge or a check takes the client
// folder alone; a mistake on the command line otherwise, said before
// anything is opened. False when it was said.
bool ResolveArguments(TFileSystem& fs, const CliOptions& options,
                      SetArguments& resolved, TLanguage l) {
  try {
    resolved = Engine::Resolve(fs, options.Files);
  } catch (const ESetArgument& error) {
    Err(Say(l, error.Id, {error.Argument}));
    // Two client folders: a command line misread, as the usage tells.
    if (error.Id == TMsg::ExtraFolder)
      ConsoleWrite(ConsoleStream::Err, UsageText(l));
    return false;
  }
  const bool sets = options.Mode == CliOptions::TMode::Merge ||
                    options.Mode == CliOptions::TMode::Check ||
                    options.Mode == CliOptions::TMode::Undo;
  if (!sets && (!resolved.Sets.empty() || !resolved.EmptySets.empty())) {
    Err(Say(
        l, TMsg::SetArgumentInMode,
        {options.ModeOption, resolved.Sets.empty() ? resolved.EmptySets[0]
                                                   : resolved.Sets[0].Path}));
    ConsoleWrite(ConsoleStream::Err, UsageText(l));
    return false;
  }
  return true;
}

// Set folders given empty beside the client (the same command run again
// after a set of it was merged and deleted): left out, with a warning,
// while another set is given; with none, nothing to merge (the client's
// own set is not what was asked for). False when nothing is left.
bool LeaveOutEmptySets(const SetArguments& resolved, TLanguage l) {
  if (resolved.Sets.empty()) {
    for (const std::string& folder : resolved.EmptySets)
      Err(Say(l, TMsg::SetFolderEmpty, {folder}));
    return resolved.EmptySets.empty();
  }
  for (const std::string& folder : resolved.EmptySets)
    Err(Say(l, TMsg::SetFolderEmptySkipped, {folder}));
  return true;
}

int ListHistory(Engine& engine, TLanguage l) {
  try {
    const HistoryListing listing = engine.History();
    ConsoleWrite(ConsoleStream::Out,
                 HistoryText(listing.History, listing.Root, listing.Path, l));
    return kExitOk;
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return kExitError;
  }
}

std::string RemovalText(const RemovalReport& r, TLanguage l) {
  using W = RemovalReport::TWhat;
  const std::string number = std::to_string(r.Number),
                    when = ReadableLocal(r.Time),
                    cut = CountOf(l, TNoun::Bytes, r.BytesCut),
                    merges = CountOf(l, TNoun::Merges, r.LaidAgain),
                    laid = CountOf(l, TNoun::Bytes, r.BytesLaid);
  switch (r.What) {
    case W::UndidLast:
      return UndoText(r.Undo, l);
    case W::TookOut:
      return Say(l, TMsg::TookOut, {number, when, cut, merges, laid}) + "\n";
    case W::WouldTakeOut:
      return Say(l, TMsg::WouldTakeOut,
                 {number, when, cut, merges, laid, r.SavedIn}) +
             "\n";
    case W::Finished:
      return Say(l, TMsg::RemovalFinished, {when}) + "\n";
    case W::GivenUp:
      return Say(l, TMsg::RemovalGivenUp, {when}) + "\n";
    case W::Nothing:
      break;
  }
  return std::string();
}

// An undo's or a removal's work, interrupts caught: stopped before its
// first cut or between two, or refused, as its error says.
template <class TWork>
int Undoing(TLanguage l, const TWork& work) {
  InterruptScope interrupts;
  try {
    return work();
  } catch (const EUndoInterrupted& stopped) {
    Err(Say(l, stopped.Midway ? TMsg::UndoInterruptedMidway
                              : TMsg::UndoInterruptedBefore));
    return kExitInterrupted;
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return InterruptRequest().load() ? kExitInterrupted : kExitError;
  }
}

// --undo N, --undo SET, and a check of any undo: the merge taken out by its
// number (a set's found by its content), the merges after it laid again.
int Remove(Engine& engine, const CliOptions& options, TLanguage l) {
  return Undoing(l, [&] {
    int64_t number = options.UndoNumber;
    if (number == 0 && !engine.Arguments().Sets.empty()) {
      number = engine.NumberOfSet();
    } else if (number == 0) {
      // The last merge that stands, as --undo takes it.
      const HistoryListing listing = engine.History();
      number = listing.History.NumberOf(listing.History.Undoable());
      if (number == 0)
        throw EUpdateError(TMsg::NothingToUndo,
                           {0, "", 0, 0, 0, listing.Path, listing.Root});
    }
    const RemovalReport finished =
        options.CheckUndo ? RemovalReport() : engine.FinishRemoval();
    ConsoleWrite(ConsoleStream::Out, RemovalText(finished, l));
    const RemovalReport report =
        engine.Remove(number, options.CheckUndo, &InterruptRequest());
    ConsoleWrite(ConsoleStream::Out, RemovalText(report, l));
    if (report.Undo.HistoryProblem)
      Err(Say(l, TMsg::UndoNotRecorded,
              {ExplainError(report.Undo.HistoryProblem, l)}));
    return int(kExitOk);
  });
}

int Undo(Engine& engine, TLanguage l) {
  return Undoing(l, [&] {
    const UndoReport report = engine.Undo(&InterruptRequest());
    ConsoleWrite(ConsoleStream::Out, UndoText(report, l));
    if (report.HistoryProblem)
      Err(Say(l, TMsg::UndoNotRecorded,
              {ExplainError(report.HistoryProblem, l)}));
    return int(kExitOk);
  });
}

// "<sha-256>  <name>", as SHA256SUMS.txt lists the release's files.
int HashFiles(TFileSystem& fs, const std::vector<std::string>& files,
              TLanguage l) {
  int status = kExitOk;
  std::vector<uint8_t> buffer(1 << 16);
  for (const std::string& path : files) {
    try {
      const std::unique_ptr<TStream> file = fs.OpenFile(path, fmOpenReadShared);
      Sha256 hash;
      ReadInPieces(
          *file, 0, file->Size(), buffer.data(), buffer.size(),
          [&hash](const uint8_t* piece, size_t n) { hash.Add(piece, n); });
      ConsoleWrite(ConsoleStream::Out, hash.Hex() + "  " + path + "\n");
    } catch (const std::exception& error) {
      Err(ExplainError(error, l));
      status = kExitError;
    }
  }
  return status;
}

int Forget(Engine& engine, TLanguage l) {
  try {
    const ForgetReport report = engine.Forget();
    ConsoleWrite(ConsoleStream::Out,
                 ForgetText(report, engine.Arguments().Client, l));
    return kExitOk;
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return kExitError;
  }
}

int Verify(Engine& engine, TLanguage l) {
  try {
    const VerifyReport report = engine.Verify();
    ConsoleWrite(ConsoleStream::Out, VerifyText(report, l));
    return report.Clean() ? kExitOk : kExitError;
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return kExitError;
  }
}

// How the merge found could be taken out: --undo with its number, which
// takes out that merge alone.
std::string UndoAdvice(const EarlierMergeFound& found, TLanguage l) {
  if (!found.Elsewhere.empty())
    return Say(l, TMsg::UndoElsewhere, {found.Elsewhere});
  if (!found.Undoable || found.Number <= 0)
    return Say(l, TMsg::UndoCannotTakeItOut);
  return Say(l, TMsg::UndoTakesItOutNumber, {std::to_string(found.Number)});
}

// The command line's side of a run of sets: it answers the questions from
// --again (telling why a set is refused, or what a check finds), draws the
// bar, and tells each set's end; the exit status is the first set's that
// did not end well. The caller catches interrupts (see InterruptScope): an
// interrupt then ends the pass at a safe point, rolled back, instead of
// killing the process in the middle of a write.
class CliRun : public TEngineObserver {
 public:
  CliRun(bool merging, bool again, TLanguage l)
      : Merging_(merging),
        Again_(again),
        L_(l),
        Bar_(ConsoleIsTerminal(ConsoleStream::Err)) {}

  int Status() const { return Status_; }

  void Progress(int32_t percent) override { Bar_.Set(percent); }
  void HistoryWait(const std::string& history) override {
    Err(Say(L_, TMsg::HistoryWaiting, {history}));
  }
  void RemovalFinished(const RemovalReport& report) override {
    ConsoleWrite(ConsoleStream::Out, RemovalText(report, L_));
  }
  void SetBegins(const SetTurn& turn) override {
    if (turn.N > 1)
      ConsoleWrite(ConsoleStream::Out,
                   Say(L_, TMsg::SetsMerging,
                       {std::to_string(turn.K + 1), std::to_string(turn.N),
                        turn.Source}) +
                       "\n");
  }
  // A merge refuses a set cut short unless asked again (then it takes the
  // whole records, as the pass always does); a check says so.
  bool MergeCutShort(const SetTurn& turn, const SetReport& so_far) override {
    const TLanguage l = L_;
    const IndexShape& index = so_far.Index;
    const std::string& path = turn.Paths.UpdateIndex();
    const std::string size = CountOf(l, TNoun::Bytes, index.Bytes),
                      whole = CountOf(l, TNoun::WholeRecords, index.Records),
                      past = CountOf(l, TNoun::Bytes, index.Rest);
    if (Again_) {
      if (index.Records == 0)
        Err(Say(l, TMsg::IndexNoRecord, {path, size}));
      else
        Err(Say(l, TMsg::IndexCutShort,
                {path, whole, past,
                 // With the history, the whole set then completes this merge.
                 Say(l, so_far.HistoryKept ? TMsg::CutShortThenWhole
                                           : TMsg::CutShortNoHistory)}));
      return true;
    }
    if (index.Records == 0)
      Err(Say(l,
              Merging_ ? TMsg::IndexNoRecordRefused : TMsg::CheckIndexNoRecord,
              {path, size}));
    else
      Err(Say(l,
              Merging_ ? TMsg::IndexCutShortRefused : TMsg::CheckIndexCutShort,
              {path, whole, past}));
    return false;
  }
  // A set the client's history holds merged already (this set, another
  // version, or its first part): refused without --again (which asks
  // nothing), a check says so.
  bool MergeAgain(const SetTurn& turn,
                  const EarlierMergeFound& found) override {
    const TLanguage l = L_;
    const std::string& index = turn.Paths.UpdateIndex();
    const std::string when = ReadableLocal(found.Merge.Time);
    const std::string part = std::to_string(found.MergedRecords);
    const std::string advice = UndoAdvice(found, l);
    switch (found.Relation) {
      case TSetRelation::OtherVersion:
        Err(Merging_ ? Say(l, TMsg::MergedOtherVersion, {index, when, advice})
                     : Say(l, TMsg::CheckMergedOtherVersion, {index, when}));
        break;
      case TSetRelation::Prefix:
        Err(Merging_ ? Say(l, TMsg::MergedPart, {index, when, advice, part})
                     : Say(l, TMsg::CheckMergedPart, {index, when, part}));
        break;
      case TSetRelation::SameSet:
      case TSetRelation::None:
        Err(Merging_ ? Say(l, TMsg::MergedAlready, {index, when, advice})
                     : Say(l, TMsg::CheckMergedAlready, {index, when}));
        break;
    }
    return false;
  }
  void SetEnded(const SetTurn& turn, const SetReport& report) override {
    const int status = Tell(turn, report);
    if (Status_ == kExitOk) Status_ = status;
  }
  void SetDeleted(const SetTurn&, const SetReport& report) override {
    WarnOfHistory(report, true);
    for (const ErrorDetail& d : report.UndeletedFiles)
      Err(Say(L_, TMsg::CouldNotDelete, {PathAndReason(d, L_)}));
  }
  // After a stop: the sets merged before it, and those left.
  void RunEnded(const RunReport& run) override {
    Bar_.Done();
    if (!run.Stopped) return;
    const TLanguage l = L_;
    if (run.Interrupted && Merging_ && !run.Merged.empty())
      Err(Say(l, TMsg::SetsMergedBefore, {SayList(l, run.Merged)}));
    const std::string left = SayList(l, run.Left);
    if (!left.empty())
      Err(Say(l,
              run.Interrupted ? TMsg::SetsNotMergedInterrupted
                              : TMsg::SetsNotMerged,
              {left}));
  }

 private:
  // What the start of a pass finished, and the partial records cut.
  std::string Settled(const SetReport& report, bool done) const {
    return RecoveryLines(report.Recovered, done, L_) +
           RepairLines(report.Repairs, done, L_);
  }
  void WarnOfHistory(const SetReport& report, bool merging) const {
    if (!report.HistoryProblem) return;
    Err(Say(L_, merging ? TMsg::HistoryNotKept : TMsg::HistoryNotRead,
            {ExplainError(report.HistoryProblem, L_)}));
  }
  // What a run found left of a merged set and deleted (a check: what a
  // merge would delete), and the update files it left alone.
  void TellOfLeftovers(const LeftoverDeletion& left,
                       const UpdatePaths& paths) const {
    const TLanguage l = L_;
    if (!left.Deleted.empty())
      ConsoleWrite(
          ConsoleStream::Out,
          Say(l, Merging_ ? TMsg::LeftoversDeleted : TMsg::LeftoversWouldDelete,
              {SayList(l, left.Deleted), ReadableLocal(left.Time)}) +
              "\n");
    for (const ErrorDetail& d : left.Undeleted)
      Err(Say(l, TMsg::CouldNotDelete, {PathAndReason(d, l)}));
    if (!left.Kept.empty())
      Err(Say(l, TMsg::LeftoversKept,
              {SayList(l, left.Kept), paths.UpdateIndex()}));
  }
  // What a check finds that the walk does not: an archive a merge could
  // not open for writing (the error the merge would raise), and damage
  // that --verify reports.
  int TellWhatAMergeWouldMeet(const SetReport& report) const {
    const TLanguage l = L_;
    int status = kExitOk;
    for (const std::string& path : report.ReadOnlyArchives) {
      Err(Say(l, TMsg::MergeWouldFail,
              {ExplainError(EFOpenError(path, TFileFault::ReadOnly), l)}));
      status = kExitError;
    }
    if (report.Damage)
      Err(Say(l, TMsg::ClientDamaged,
              {CountOf(l, TNoun::Problems, report.Damage->Problems)}) +
          "\n" + VerifyText(*report.Damage, l));
    return status;
  }
  // The set's end, told; its exit status.
  int Tell(const SetTurn& turn, const SetReport& report) {
    using TOutcome = SetReport::TOutcome;
    const TLanguage l = L_;
    if (report.Outcome != TOutcome::Refused &&
        report.Outcome != TOutcome::NoUpdateSet)
      Bar_.Done();
    switch (report.Outcome) {
      case TOutcome::NoUpdateSet:
        TellOfLeftovers(report.Leftovers, turn.Paths);
        Err(Say(l, TMsg::NoUpdateSet, {turn.Paths.UpdateIndex()}));
        return kExitNoUpdateSet;
      case TOutcome::Refused:
        return report.CutShort && !Again_ ? kExitCutShort : kExitMergedAlready;
      case TOutcome::TakenOut:  // never asked for here (see --undo)
        return kExitOk;
      case TOutcome::Checked: {
        ConsoleWrite(ConsoleStream::Out,
                     Settled(report, false) +
                         (report.MergedBefore
                              ? std::string()
                              : CheckReport(report.Totals, turn.Paths,
                                            !report.CutShort || Again_, l)));
        WarnOfHistory(report, false);
        const int status = TellWhatAMergeWouldMeet(report);
        if (status != kExitOk) return status;
        if (report.CutShort && !Again_) return kExitCutShort;
        return report.HeldAlready ? kExitMergedAlready : kExitOk;
      }
      case TOutcome::Merged:
        ConsoleWrite(
            ConsoleStream::Out,
            Settled(report, true) + (report.MergedBefore
                                         ? std::string()
                                         : MergeSummary(report.Totals, l)));
        return kExitOk;
      case TOutcome::Interrupted:
        ConsoleWrite(ConsoleStream::Out, Settled(report, Merging_));
        WarnOfHistory(report, Merging_);
        // After a set of the run was merged, "nothing was merged" would be
        // wrong: this set alone was not.
        Err(Say(l, !Merging_    ? TMsg::Interrupted
                   : turn.K > 0 ? TMsg::InterruptedLaterSet
                                : TMsg::InterruptedMerge));
        return kExitInterrupted;
      case TOutcome::Failed:
        ConsoleWrite(ConsoleStream::Out, Settled(report, Merging_));
        WarnOfHistory(report, Merging_);
        Err(ExplainError(report.Error, l));
        return InterruptRequest().load() ? kExitInterrupted : kExitError;
    }
    return kExitError;
  }

  const bool Merging_, Again_;
  const TLanguage L_;
  ProgressBar Bar_;
  int Status_ = kExitOk;
};

// The update sets given as arguments (or the client folder's own), one
// merge (or check) each, in turn: every zip is checked and unpacked before
// the first is merged. A merge that fails ends the run, naming the sets
// left; a check goes on to the next set, and so does a merge that refuses
// a set the client holds already (exit status 4 at the end).
int MergeSets(Engine& engine, bool merging, bool again, TLanguage l) {
  // Caught from the unpacking on: an interrupt there stops the first pass
  // before it begins, and the unpacked sets are removed on the way out.
  InterruptScope interrupts;
  try {
    engine.PrepareSets();
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return kExitError;
  }
  CliRun run(merging, again, l);
  RunOptions options;
  options.Check = !merging;
  // A merge asked again asks nothing; a check asked again walks each set as
  // that merge would.
  options.Again = again;
  options.Stop = &InterruptRequest();
  engine.Run(run, options);
  return run.Status();
}

}  // namespace

int RunCli(const std::vector<std::string>& args, TFileSystem& fileSystem,
           TLanguage l) {
  CliOptions options;
  try {
    options = ParseCliOptions(args);
  } catch (const ECliUsage& error) {
    const std::vector<std::string>& a = error.Args;
    Err(Say(l, error.Id, {a.size() > 0 ? a[0] : "", a.size() > 1 ? a[1] : ""}));
    ConsoleWrite(ConsoleStream::Err, UsageText(l));
    return kExitUsage;
  }
  if (options.Mode == CliOptions::TMode::Help) {
    ConsoleWrite(ConsoleStream::Out, UsageText(l));
    return kExitOk;
  }
  if (options.Mode == CliOptions::TMode::Version) {
    ConsoleWrite(ConsoleStream::Out, "graphic-updater " GU_VERSION "\n");
    return kExitOk;
  }
  if (options.Mode == CliOptions::TMode::Sha256)
    return HashFiles(fileSystem, options.Files, l);
  SetArguments resolved;
  if (!ResolveArguments(fileSystem, options, resolved, l)) return kExitUsage;
  if (!LeaveOutEmptySets(resolved, l)) return kExitNoUpdateSet;
  // Without sets given: the client folder with its own update set in it, as
  // the tool always ran.
  Engine engine(fileSystem, resolved);
  switch (options.Mode) {
    case CliOptions::TMode::Verify:
      return Verify(engine, l);
    case CliOptions::TMode::History:
      return ListHistory(engine, l);
    case CliOptions::TMode::Undo:
      if (options.UndoNumber == 0 && resolved.Sets.empty() &&
          !options.CheckUndo)
        return Undo(engine, l);
      return Remove(engine, options, l);
    case CliOptions::TMode::Forget:
      return Forget(engine, l);
    default:
      return MergeSets(engine, options.Mode != CliOptions::TMode::Check,
                       options.Again, l);
  }
}
