// The command-line tool's work, apart from the process entry so that tests
// can run it on any file system and in either language.
#pragma once

#include <string>
#include <vector>

#include "updater/messages/Messages.h"
#include "platform/Stream.h"

enum ExitCode {
  kExitOk = 0,
  kExitError = 1,
  kExitUsage = 2,
  kExitNoUpdateSet = 3,
  // The client's history holds this very set merged already (and not
  // undone): refused without --again, nothing changed.
  kExitMergedAlready = 4,
  // The update index ends in part of a record, or holds none (a download
  // cut short?): refused without --again, nothing changed.
  kExitCutShort = 5,
  // Interrupted (Ctrl+C, a termination request) before the merge stood:
  // rolled back, the update set stays. As a shell reports a process that
  // SIGINT ended.
  kExitInterrupted = 130,
};

int RunCli(const std::vector<std::string>& args, TFileSystem& fileSystem,
           TLanguage language);
