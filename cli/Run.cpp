#include "cli/Run.h"

#include <stdexcept>

#include "cli/Options.h"
#include "cli/ProgressBar.h"
#include "cli/Report.h"
#include "platform/Console.h"
#include "platform/Exceptions.h"
#include "updater/Updater.h"

namespace {

void Err(const std::string& text) {
  ConsoleWrite(ConsoleStream::Err, "graphic-updater: " + text + "\n");
}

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

  Updater updater(fileSystem, options.Folder);
  ProgressBar bar(ConsoleIsTerminal(ConsoleStream::Err));
  try {
    if (!updater.Open()) {
      Err("no update set: " + updater.Paths().Ainfo + " not found");
      return kExitNoUpdateSet;
    }
    if (options.Mode == CliOptions::TMode::Check) {
      MergeTotals totals =
          updater.Check([&bar](int32_t percent) { bar.Set(percent); });
      bar.Done();
      ConsoleWrite(ConsoleStream::Out, CheckReport(totals, updater.Paths()));
      return kExitOk;
    }
    updater.Merge([&bar](int32_t percent) { bar.Set(percent); });
    bar.Done();
    updater.Finish();
  } catch (const Exception& error) {
    bar.Done();
    Err(error.Message);
    return kExitError;
  }
  ConsoleWrite(ConsoleStream::Out, MergeSummary(updater.Totals()));
  for (const std::string& path : updater.UndeletedFiles())
    Err("warning: could not delete " + path);
  return kExitOk;
}
