#include "cli/Run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/HistoryReport.h"
#include "cli/Options.h"
#include "cli/ProgressBar.h"
#include "cli/Report.h"
#include "cli/Sha256.h"
#include "platform/Console.h"
#include "platform/Exceptions.h"
#include "platform/Interrupt.h"
#include "updater/UpdateErrors.h"
#include "updater/Updater.h"
#include "updater/archive/Records.h"
#include "updater/history/HistoryUndo.h"
#include "updater/history/RefusalError.h"
#include "updater/messages/Explain.h"

namespace {

// The help of this system: its folders and its ways.
TMsg UsageText() {
  return kPathDelimiter == '\\' ? TMsg::UsageWindows : TMsg::Usage;
}

void Err(const std::string& text) {
  ConsoleWrite(ConsoleStream::Err, "graphic-updater: " + text + "\n");
}

// Lets a waiting console close handler go once the work is over.
struct InterruptScope {
  InterruptScope() { CatchInterrupts(); }
  ~InterruptScope() { InterruptibleWorkDone(); }
};

// The folder to work in must be one: a mistake on the command line
// otherwise, said before anything is opened.
bool FolderUsable(TFileSystem& fs, const std::string& folder, TLanguage l) {
  if (fs.FolderExists(folder)) return true;
  Err(Say(l, fs.FileExists(folder) ? TMsg::NotAFolder : TMsg::FolderNotFound,
          {folder}));
  return false;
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
  const auto list = [l](const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& path : paths)
      names += (names.empty() ? "" : Say(l, TMsg::ListSeparator)) + path;
    return names;
  };
  if (!left.Deleted.empty())
    ConsoleWrite(
        ConsoleStream::Out,
        Say(l, merging ? TMsg::LeftoversDeleted : TMsg::LeftoversWouldDelete,
            {list(left.Deleted), ReadableLocal(left.Time)}) +
            "\n");
  for (const ErrorDetail& d : left.Undeleted)
    Err(Say(l, TMsg::CouldNotDelete, {PathAndReason(d, l)}));
  if (!left.Kept.empty())
    Err(Say(l, TMsg::LeftoversKept, {list(left.Kept), paths.Ainfo}));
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

// An update index with bytes past its last whole record, or none at all:
// the pass takes the whole records, but a download cut short is likelier
// than a set made so.
void WarnOfCutShortIndex(const Updater& updater, TLanguage l) {
  const int64_t bytes = updater.UpdateIndexBytes();
  const int64_t records = bytes / int64_t(AnimeInfoRecord::Size);
  const int64_t rest = bytes % int64_t(AnimeInfoRecord::Size);
  const std::string& path = updater.Paths().Ainfo;
  if (records == 0)
    Err(Say(l, TMsg::IndexNoRecord, {path, CountOf(l, TNoun::Bytes, bytes)}));
  else if (rest != 0)
    Err(Say(l, TMsg::IndexCutShort,
            {path, CountOf(l, TNoun::WholeRecords, records),
             CountOf(l, TNoun::Bytes, rest)}));
}

// A set the client's history holds merged already: a merge refuses it
// unless asked again, a check says so. True when the merge may go on.
bool MayMergeAgain(Updater& updater, bool merging, bool again, TLanguage l) {
  if (again) return true;
  const std::optional<MergeRecord> earlier = updater.EarlierMerge();
  if (!earlier) return true;
  Err(Say(l, merging ? TMsg::MergedAlready : TMsg::CheckMergedAlready,
          {updater.Paths().Ainfo, ReadableLocal(earlier->Time)}));
  return false;
}

// A merge (or, without merging, a check) of the update set in folder.
int MergeOrCheck(TFileSystem& fs, const std::string& folder, bool merging,
                 bool again, TLanguage l) {
  // From here on an interrupt ends the pass at a safe point, rolled back,
  // instead of killing the process in the middle of a write.
  InterruptScope interrupts;
  Updater updater(fs, folder);
  updater.StopRequest = &InterruptRequest();
  updater.OnHistoryWait = [l](const std::string& history) {
    Err(Say(l, TMsg::HistoryWaiting, {history}));
  };
  ProgressBar bar(ConsoleIsTerminal(ConsoleStream::Err));
  try {
    // A check writes nothing: it opens the client archives for reading.
    if (!updater.Open(merging ? Updater::TAccess::Merge
                              : Updater::TAccess::CheckOnly)) {
      TellOfLeftovers(updater.Leftovers(), updater.Paths(), merging, l);
      Err(Say(l, TMsg::NoUpdateSet, {updater.Paths().Ainfo}));
      return kExitNoUpdateSet;
    }
    WarnOfCutShortIndex(updater, l);
    const bool mayMerge = MayMergeAgain(updater, merging, again, l);
    if (merging && !mayMerge) return kExitMergedAlready;
    if (!merging) {
      MergeTotals totals =
          updater.Check([&bar](int32_t percent) { bar.Set(percent); });
      bar.Done();
      ConsoleWrite(ConsoleStream::Out,
                   Settled(updater, false, l) +
                       (updater.MergedBefore()
                            ? std::string()
                            : CheckReport(totals, updater.Paths(), l)));
      WarnOfHistory(updater, false, l);
      const int status = TellWhatAMergeWouldMeet(fs, updater, l);
      return status == kExitOk && !mayMerge ? kExitMergedAlready : status;
    }
    updater.Merge([&bar](int32_t percent) { bar.Set(percent); });
    bar.Done();
    // The merge stands: an interrupt from now on lets the deletion finish.
    updater.Finish();
  } catch (const EInterrupted&) {
    bar.Done();
    ConsoleWrite(ConsoleStream::Out, Settled(updater, merging, l));
    WarnOfHistory(updater, merging, l);
    Err(Say(l, merging ? TMsg::InterruptedMerge : TMsg::Interrupted));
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
    ConsoleWrite(ConsoleStream::Err, Say(l, UsageText()));
    return kExitUsage;
  }
  if (options.Mode == CliOptions::TMode::Help) {
    ConsoleWrite(ConsoleStream::Out, Say(l, UsageText()));
    return kExitOk;
  }
  if (options.Mode == CliOptions::TMode::Version) {
    ConsoleWrite(ConsoleStream::Out, "graphic-updater 1.0.0\n");
    return kExitOk;
  }
  if (options.Mode == CliOptions::TMode::Sha256)
    return HashFiles(fileSystem, options.Files, l);
  if (!FolderUsable(fileSystem, options.Folder, l)) return kExitUsage;

  if (options.Mode == CliOptions::TMode::Verify)
    return Verify(fileSystem, options.Folder, l);
  if (options.Mode == CliOptions::TMode::History)
    return ListHistory(fileSystem, options.Folder, l);
  if (options.Mode == CliOptions::TMode::Undo)
    return Undo(fileSystem, options.Folder, l);
  if (options.Mode == CliOptions::TMode::Forget)
    return Forget(fileSystem, options.Folder, l);

  return MergeOrCheck(fileSystem, options.Folder,
                      options.Mode != CliOptions::TMode::Check, options.Again,
                      l);
}
