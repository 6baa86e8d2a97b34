#include "cli/Run.h"

#include <stdexcept>

#include "cli/Options.h"
#include "cli/ProgressBar.h"
#include "cli/Report.h"
#include "platform/Console.h"
#include "platform/Exceptions.h"
#include "platform/Interrupt.h"
#include "updater/UpdateErrors.h"
#include "updater/Updater.h"

namespace {

void Err(const std::string& text) {
  ConsoleWrite(ConsoleStream::Err, "graphic-updater: " + text + "\n");
}

// A line for each torn index tail that the pass cut off (or, for a check,
// would cut off).
std::string RepairLines(const Updater& updater, bool done) {
  std::string out;
  for (const TornTail& tail : updater.Repairs())
    out += std::string(done ? "cut" : "a merge would first cut") + " " +
           std::to_string(tail.Extra()) +
           " bytes of a partial record, left by an interrupted write, off " +
           "the end of " + tail.Path + "\n";
  return out;
}

// Lets a waiting console close handler go once the work is over.
struct InterruptScope {
  InterruptScope() { CatchInterrupts(); }
  ~InterruptScope() { InterruptibleWorkDone(); }
};

}  // namespace

int RunCli(const std::vector<std::string>& args, TFileSystem& fileSystem) {
  CliOptions options;
  try {
    options = ParseCliOptions(args);
  } catch (const std::invalid_argument& error) {
    Err(error.what());
    ConsoleWrite(ConsoleStream::Err, kUsage);
    return kExitUsage;
  }
  if (options.Mode == CliOptions::TMode::Help) {
    ConsoleWrite(ConsoleStream::Out, kUsage);
    return kExitOk;
  }
  if (options.Mode == CliOptions::TMode::Version) {
    ConsoleWrite(ConsoleStream::Out, "graphic-updater 1.0.0\n");
    return kExitOk;
  }

  if (options.Mode == CliOptions::TMode::Verify) {
    try {
      const VerifyReport report =
          VerifyArchives(fileSystem, UpdatePaths(options.Folder));
      ConsoleWrite(ConsoleStream::Out, VerifyText(report));
      return report.Clean() ? kExitOk : kExitError;
    } catch (const Exception& error) {
      Err(error.Message);
      return kExitError;
    }
  }

  // From here on an interrupt ends the pass at a safe point, rolled back,
  // instead of killing the process in the middle of a write.
  InterruptScope interrupts;
  Updater updater(fileSystem, options.Folder);
  updater.StopRequest = &InterruptRequest();
  ProgressBar bar(ConsoleIsTerminal(ConsoleStream::Err));
  const bool merging = options.Mode != CliOptions::TMode::Check;
  try {
    if (!updater.Open()) {
      Err("no update set: " + updater.Paths().Ainfo + " not found");
      return kExitNoUpdateSet;
    }
    if (options.Mode == CliOptions::TMode::Check) {
      MergeTotals totals =
          updater.Check([&bar](int32_t percent) { bar.Set(percent); });
      bar.Done();
      ConsoleWrite(
          ConsoleStream::Out,
          RepairLines(updater, false) + CheckReport(totals, updater.Paths()));
      return kExitOk;
    }
    updater.Merge([&bar](int32_t percent) { bar.Set(percent); });
    bar.Done();
    // The merge stands: an interrupt from now on lets the deletion finish.
    updater.Finish();
  } catch (const EInterrupted&) {
    bar.Done();
    ConsoleWrite(ConsoleStream::Out, RepairLines(updater, merging));
    Err(!merging
            ? "interrupted"
            : "interrupted: nothing was merged; the client archives are as "
              "they were and the update set stays");
    return kExitInterrupted;
  } catch (const Exception& error) {
    bar.Done();
    ConsoleWrite(ConsoleStream::Out, RepairLines(updater, merging));
    Err(error.Message);
    return InterruptRequest().load() ? kExitInterrupted : kExitError;
  }
  ConsoleWrite(ConsoleStream::Out,
               RepairLines(updater, true) + MergeSummary(updater.Totals()));
  for (const std::string& path : updater.UndeletedFiles())
    Err("warning: could not delete " + path);
  return kExitOk;
}
