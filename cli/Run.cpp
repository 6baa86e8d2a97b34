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
#include "platform/ProgramFolder.h"
#include "updater/Updater.h"
#include "updater/archive/Records.h"
#include "updater/history/HistoryUndo.h"
#include "updater/messages/Explain.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/sets/PreparedSet.h"
#include "updater/sets/SetArguments.h"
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
    resolved = ResolveSetArguments(fs, options.Files, ProgramFolder());
  } catch (const ESetArgument& error) {
    Err(Say(l, error.Message, {error.Argument}));
    // Two client folders: a command line misread, as the usage tells.
    if (error.Message == TMsg::ExtraFolder)
      ConsoleWrite(ConsoleStream::Err, UsageText(l));
    return false;
  }
  const bool sets = options.Mode == CliOptions::TMode::Merge ||
                    options.Mode == CliOptions::TMode::Check;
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

int ListHistory(TFileSystem& fs, const std::string& folder, TLanguage l) {
  try {
    const std::unique_ptr<HistoryFile> history =
        ReadHistoryOf(fs, UpdatePaths(folder), fs.StateFolder());
    ConsoleWrite(ConsoleStream::Out,
                 HistoryText(history->History(), history->FullRoot(),
                             history->Path(), l));
    return kExitOk;
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return kExitError;
  }
}

int Undo(TFileSystem& fs, const std::string& folder, TLanguage l) {
  InterruptScope interrupts;
  try {
    const UndoReport report = UndoLastMerge(
        fs, UpdatePaths(folder), fs.StateFolder(), &InterruptRequest());
    ConsoleWrite(ConsoleStream::Out, UndoText(report, l));
    if (report.HistoryProblem)
      Err(Say(l, TMsg::UndoNotRecorded,
              {ExplainError(report.HistoryProblem, l)}));
    return kExitOk;
  } catch (const EUndoInterrupted& stopped) {
    Err(Say(l, stopped.Midway ? TMsg::UndoInterruptedMidway
                              : TMsg::UndoInterruptedBefore));
    return kExitInterrupted;
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return InterruptRequest().load() ? kExitInterrupted : kExitError;
  }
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
      const int64_t size = file->Size();
      for (int64_t at = 0; at < size;) {
        const size_t n =
            size_t(std::min<int64_t>(size - at, int64_t(buffer.size())));
        file->SetPosition(at);
        file->ReadBuffer(buffer.data(), n);
        hash.Add(buffer.data(), n);
        at += int64_t(n);
      }
      ConsoleWrite(ConsoleStream::Out, hash.Hex() + "  " + path + "\n");
    } catch (const std::exception& error) {
      Err(ExplainError(error, l));
      status = kExitError;
    }
  }
  return status;
}

int Forget(TFileSystem& fs, const std::string& folder, TLanguage l) {
  try {
    const ForgetReport report =
        ForgetCutShort(fs, UpdatePaths(folder), fs.StateFolder());
    ConsoleWrite(ConsoleStream::Out, ForgetText(report, folder, l));
    return kExitOk;
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return kExitError;
  }
}

// What a run found left of a merged set and deleted (a check: what a merge
// would delete), and the update files it left alone, with what to do.
void TellOfLeftovers(const LeftoverDeletion& left, const UpdatePaths& paths,
                     bool merging, TLanguage l) {
  if (!left.Deleted.empty())
    ConsoleWrite(
        ConsoleStream::Out,
        Say(l, merging ? TMsg::LeftoversDeleted : TMsg::LeftoversWouldDelete,
            {SayList(l, left.Deleted), ReadableLocal(left.Time)}) +
            "\n");
  for (const ErrorDetail& d : left.Undeleted)
    Err(Say(l, TMsg::CouldNotDelete, {PathAndReason(d, l)}));
  if (!left.Kept.empty())
    Err(Say(l, TMsg::LeftoversKept,
            {SayList(l, left.Kept), paths.UpdateIndex()}));
}

// What the start of a pass finished, and the partial records cut.
std::string Settled(const Updater& updater, bool done, TLanguage l) {
  return RecoveryLines(updater.Recovered(), done, l) +
         RepairLines(updater.Repairs(), done, l);
}

void WarnOfHistory(const Updater& updater, bool merging, TLanguage l) {
  if (!updater.HistoryProblem()) return;
  Err(Say(l, merging ? TMsg::HistoryNotKept : TMsg::HistoryNotRead,
          {ExplainError(updater.HistoryProblem(), l)}));
}

// What a check finds that the walk does not: an archive a merge could not
// open for writing (the error the merge would raise), and damage that
// --verify reports (a merge appends after it, and leaves it).
int TellWhatAMergeWouldMeet(TFileSystem& fs, const Updater& updater,
                            TLanguage l) {
  int status = kExitOk;
  for (const std::string& path : updater.ReadOnlyArchives()) {
    Err(Say(l, TMsg::MergeWouldFail,
            {ExplainError(EFOpenError(path, TFileFault::ReadOnly), l)}));
    status = kExitError;
  }
  const VerifyReport report = VerifyArchives(fs, updater.Paths());
  if (!report.Clean())
    Err(Say(l, TMsg::ClientDamaged,
            {CountOf(l, TNoun::Problems, report.Problems)}) +
        "\n" + VerifyText(report, l));
  return status;
}

int Verify(TFileSystem& fs, const std::string& folder, TLanguage l) {
  try {
    const VerifyReport report = VerifyArchives(fs, UpdatePaths(folder));
    ConsoleWrite(ConsoleStream::Out, VerifyText(report, l));
    return report.Clean() ? kExitOk : kExitError;
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return kExitError;
  }
}

// An update index with bytes past its last whole record, or none at all: a
// download cut short is likelier than a set made so, and merging it, then
// deleting it, would lose the rest of the player's download. A merge
// refuses it unless asked again (then it takes the whole records, as the
// pass always does), a check says so. True when the merge may go on.
bool MayMergeCutShort(const Updater& updater, bool merging, bool again,
                      TLanguage l) {
  const int64_t bytes = updater.UpdateIndexBytes();
  const int64_t records = bytes / int64_t(AnimeInfoRecord::Size);
  const int64_t rest = bytes % int64_t(AnimeInfoRecord::Size);
  if (records > 0 && rest == 0) return true;
  const std::string& path = updater.Paths().UpdateIndex();
  const std::string size = CountOf(l, TNoun::Bytes, bytes),
                    whole = CountOf(l, TNoun::WholeRecords, records),
                    past = CountOf(l, TNoun::Bytes, rest);
  if (again) {
    if (records == 0)
      Err(Say(l, TMsg::IndexNoRecord, {path, size}));
    else
      Err(Say(l, TMsg::IndexCutShort,
              {path, whole, past,
               // With the history, the whole set then completes this merge.
               Say(l, updater.HistoryKept() ? TMsg::CutShortThenWhole
                                            : TMsg::CutShortNoHistory)}));
    return true;
  }
  if (records == 0)
    Err(Say(l, merging ? TMsg::IndexNoRecordRefused : TMsg::CheckIndexNoRecord,
            {path, size}));
  else
    Err(Say(l, merging ? TMsg::IndexCutShortRefused : TMsg::CheckIndexCutShort,
            {path, whole, past}));
  return false;
}

// How the merge found could be taken out: --undo only where it takes out
// that merge, after the ones that came after it.
std::string UndoAdvice(const EarlierMergeFound& found, TLanguage l) {
  if (!found.Elsewhere.empty())
    return Say(l, TMsg::UndoElsewhere, {found.Elsewhere});
  if (!found.Undoable) return Say(l, TMsg::UndoCannotTakeItOut);
  if (found.After.empty()) return Say(l, TMsg::UndoTakesItOut);
  const size_t n = found.After.size();
  return Say(l, TMsg::UndoTakesItOutAfter,
             {CountOf(l, TNoun::Merges, int64_t(n)),
              ReadableLocal(found.After.back().Time), std::to_string(n + 1)});
}

// A set the client's history holds merged already (this set, another
// version, or its first part): a merge refuses it unless asked again, a
// check says so. True when the merge may go on.
bool MayMergeAgain(Updater& updater, bool merging, bool again, TLanguage l) {
  if (again) {
    updater.Again = true;
    return true;
  }
  const std::optional<EarlierMergeFound> found = updater.EarlierMerge();
  if (!found) return true;
  const std::string& index = updater.Paths().UpdateIndex();
  const std::string when = ReadableLocal(found->Merge.Time);
  const std::string part =
      std::to_string(found->Merge.Set.Files[TArchive::Animeinfo] /
                     int64_t(AnimeInfoRecord::Size));
  const std::string advice = UndoAdvice(*found, l);
  switch (found->Relation) {
    case TSetRelation::OtherVersion:
      Err(merging ? Say(l, TMsg::MergedOtherVersion, {index, when, advice})
                  : Say(l, TMsg::CheckMergedOtherVersion, {index, when}));
      break;
    case TSetRelation::Prefix:
      Err(merging ? Say(l, TMsg::MergedPart, {index, when, advice, part})
                  : Say(l, TMsg::CheckMergedPart, {index, when, part}));
      break;
    case TSetRelation::SameSet:
    case TSetRelation::None:
      Err(merging ? Say(l, TMsg::MergedAlready, {index, when, advice})
                  : Say(l, TMsg::CheckMergedAlready, {index, when}));
      break;
  }
  return false;
}

// A merge (or, without merging, a check) of the update set at paths (a
// set the client holds already only when asked again), set k (from 0) of n on
// the bar. The caller catches interrupts (see InterruptScope): an interrupt
// then ends the pass at a safe point, rolled back, instead of killing the
// process in the middle of a write.
int MergeOrCheck(TFileSystem& fs, const UpdatePaths& paths, bool merging,
                 bool again, TLanguage l, ProgressBar& bar, size_t k = 0,
                 size_t n = 1) {
  Updater updater(fs, paths);
  updater.StopRequest = &InterruptRequest();
  updater.OnHistoryWait = [l](const std::string& history) {
    Err(Say(l, TMsg::HistoryWaiting, {history}));
  };
  const TProgressEvent progress =
      SetProgress([&bar](int32_t percent) { bar.Set(percent); }, k, n);
  try {
    // A check writes nothing: it opens the client archives for reading.
    if (!updater.Open(merging ? Updater::TAccess::Merge
                              : Updater::TAccess::CheckOnly)) {
      TellOfLeftovers(updater.Leftovers(), updater.Paths(), merging, l);
      Err(Say(l, TMsg::NoUpdateSet, {updater.Paths().UpdateIndex()}));
      return kExitNoUpdateSet;
    }
    const bool whole = MayMergeCutShort(updater, merging, again, l);
    if (merging && !whole) return kExitCutShort;
    const bool mayMerge = MayMergeAgain(updater, merging, again, l);
    if (merging && !mayMerge) return kExitMergedAlready;
    if (!merging) {
      MergeTotals totals = updater.Check(progress);
      bar.Done();
      ConsoleWrite(ConsoleStream::Out,
                   Settled(updater, false, l) +
                       (updater.MergedBefore()
                            ? std::string()
                            : CheckReport(totals, updater.Paths(), whole, l)));
      WarnOfHistory(updater, false, l);
      const int status = TellWhatAMergeWouldMeet(fs, updater, l);
      if (status != kExitOk) return status;
      return !whole ? kExitCutShort : !mayMerge ? kExitMergedAlready : status;
    }
    updater.Merge(progress);
    bar.Done();
    // The merge stands: an interrupt from now on lets the deletion finish.
    updater.Finish();
  } catch (const EInterrupted&) {
    bar.Done();
    ConsoleWrite(ConsoleStream::Out, Settled(updater, merging, l));
    WarnOfHistory(updater, merging, l);
    // After a set of the run was merged, "nothing was merged" would be
    // wrong: this set alone was not.
    Err(Say(l, !merging ? TMsg::Interrupted
               : k > 0  ? TMsg::InterruptedLaterSet
                        : TMsg::InterruptedMerge));
    return kExitInterrupted;
  } catch (const std::exception& error) {
    bar.Done();
    ConsoleWrite(ConsoleStream::Out, Settled(updater, merging, l));
    WarnOfHistory(updater, merging, l);
    Err(ExplainError(error, l));
    return InterruptRequest().load() ? kExitInterrupted : kExitError;
  }
  ConsoleWrite(
      ConsoleStream::Out,
      Settled(updater, true, l) + (updater.MergedBefore()
                                       ? std::string()
                                       : MergeSummary(updater.Totals(), l)));
  WarnOfHistory(updater, true, l);
  for (const ErrorDetail& d : updater.UndeletedFiles())
    Err(Say(l, TMsg::CouldNotDelete, {PathAndReason(d, l)}));
  return kExitOk;
}

// The update sets given as arguments, one merge (or check) each, in turn:
// every zip is checked and unpacked before the first is merged. A merge
// that fails ends the run, naming the sets left; a check goes on to the
// next set, and so does a merge that refuses a set the client holds
// already (exit status 4 at the end).
int MergeSets(TFileSystem& fs, const SetArguments& arguments, bool merging,
              bool again, TLanguage l) {
  // Caught from the unpacking on: an interrupt there stops the first pass
  // before it begins, and the unpacked sets are removed on the way out.
  InterruptScope interrupts;
  std::vector<std::unique_ptr<PreparedSet>> sets;
  try {
    sets = PrepareSets(fs, arguments.Sets);
  } catch (const std::exception& error) {
    Err(ExplainError(error, l));
    return kExitError;
  }
  ProgressBar bar(ConsoleIsTerminal(ConsoleStream::Err));
  const size_t n = sets.size();
  int status = kExitOk;
  std::vector<std::string> merged;
  for (size_t k = 0; k < n; ++k) {
    if (n > 1)
      ConsoleWrite(ConsoleStream::Out,
                   Say(l, TMsg::SetsMerging,
                       {std::to_string(k + 1), std::to_string(n),
                        sets[k]->Source().Path}) +
                       "\n");
    const int done = MergeOrCheck(fs, sets[k]->Paths(arguments.Client), merging,
                                  again, l, bar, k, n);
    if (done == kExitOk) {
      merged.push_back(sets[k]->Source().Path);
      continue;
    }
    if (status == kExitOk) status = done;
    if ((merging && done != kExitMergedAlready && done != kExitCutShort) ||
        done == kExitInterrupted) {
      std::vector<std::string> rest;
      for (size_t j = k + 1; j < n; ++j) rest.push_back(sets[j]->Source().Path);
      const std::string left = SayList(l, rest);
      const bool stopped = done == kExitInterrupted;
      if (stopped && merging && !merged.empty())
        Err(Say(l, TMsg::SetsMergedBefore, {SayList(l, merged)}));
      if (!left.empty())
        Err(Say(l,
                stopped ? TMsg::SetsNotMergedInterrupted : TMsg::SetsNotMerged,
                {left}));
      break;
    }
  }
  bar.Done();
  return status;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, TFileSystem& fileSystem,
           TLanguage l) {
  CliOptions options;
  try {
    options = ParseCliOptions(args);
  } catch (const ECliUsage& error) {
    const std::vector<std::string>& a = error.Args;
    Err(Say(l, error.Message,
            {a.size() > 0 ? a[0] : "", a.size() > 1 ? a[1] : ""}));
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
  const std::string& client = resolved.Client;

  if (options.Mode == CliOptions::TMode::Verify)
    return Verify(fileSystem, client, l);
  if (options.Mode == CliOptions::TMode::History)
    return ListHistory(fileSystem, client, l);
  if (options.Mode == CliOptions::TMode::Undo)
    return Undo(fileSystem, client, l);
  if (options.Mode == CliOptions::TMode::Forget)
    return Forget(fileSystem, client, l);

  const bool merging = options.Mode != CliOptions::TMode::Check;
  if (!LeaveOutEmptySets(resolved, l)) return kExitNoUpdateSet;
  if (!resolved.Sets.empty())
    return MergeSets(fileSystem, resolved, merging, options.Again, l);
  // The client folder with its own update set in it, as the tool always ran.
  InterruptScope interrupts;
  ProgressBar bar(ConsoleIsTerminal(ConsoleStream::Err));
  return MergeOrCheck(fileSystem, UpdatePaths(client), merging, options.Again,
                      l, bar);
}
