// The command line of graphic-updater.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "updater/messages/Messages.h"

struct CliOptions {
  enum class TMode {
    Merge,
    Check,
    Verify,
    History,
    Undo,
    Forget,
    Sha256,  // of each file in Files
    Help,
    Version
  } Mode = TMode::Merge;
  std::string Folder = ".";  // the first path given, else "."
  // The paths given: for --sha256 the files; for a merge or a check the
  // client folder and update sets (see updater/sets/SetArguments.h); for
  // the other modes at most one, the client folder.
  std::vector<std::string> Files;
  // Merge a set the client's history holds merged already, all the same.
  bool Again = false;
  // --undo N: the merge numbered N in --history (0: none given). And
  // --check with --undo: say what the undo would move, moving nothing.
  int64_t UndoNumber = 0;
  bool CheckUndo = false;
  // The mode's option as given ("--verify"), for a refusal's message.
  std::string ModeOption;
};

// A bad command line: what to say, and its arguments.
class ECliUsage : public Exception {
 public:
  ECliUsage(TMsg message, std::vector<std::string> args)
      : Exception(NameOf(message)), Id(message), Args(std::move(args)) {}
  TMsg Id;
  std::vector<std::string> Args;
};

// Throws ECliUsage on a bad command line: an unknown option, two modes
// (of --check, --verify, --history, --undo and --forget; the same one twice
// is fine; --check with --undo is a check of the undo), an empty path, or
// more than one for --verify, --history and --forget. --undo takes a
// number (digits alone: the merge's in --history; a folder so named is
// given as ./N) besides the client folder and an update set.
// --help and --version win over everything else.
CliOptions ParseCliOptions(const std::vector<std::string>& args);
