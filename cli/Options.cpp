/*
 * Turns the argument list into a CliOptions, or throws ECliUsage, which RunCli answers with the
 * message, the usage text and kExitUsage. A first pass looks only for help and version; a second
 * sorts the rest into modes, --again and paths. The checks on the paths come last, since what is
 * allowed depends on the final mode. Nothing here touches the disk, so whether a path exists is
 * left to Engine::Resolve.
 */
#include "cli/Options.h"

#include <algorithm>
#include <iterator>

#include "platform/Stream.h"

CliOptions ParseCliOptions(const std::vector<std::string>& args) {
  const auto only = [](CliOptions::TMode mode) {
    CliOptions options;
    options.Mode = mode;
    return options;
  };
  // Runs before anything can be refused, so "--bogus --help" still shows the help. It stops at
  // "--", after which "--help" is a path.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // "/?" as every Windows program takes it (elsewhere a path).
    if (arg == "--help" || arg == "-h" ||
        (arg == "/?" && kPathDelimiter == '\\'))
      return only(CliOptions::TMode::Help);
    if (arg == "--version") return only(CliOptions::TMode::Version);
  }
  CliOptions options;
  std::string modeOption;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--again") {
      options.Again = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      const struct {
        const char* Name;
        CliOptions::TMode Mode;
      } kModes[] = {{"--check", CliOptions::TMode::Check},
                    {"--verify", CliOptions::TMode::Verify},
                    {"--history", CliOptions::TMode::History},
                    {"--undo", CliOptions::TMode::Undo},
                    {"--forget", CliOptions::TMode::Forget},
                    {"--sha256", CliOptions::TMode::Sha256}};
      const auto* mode =
          std::find_if(std::begin(kModes), std::end(kModes),
                       [&arg](const auto& m) { return arg == m.Name; });
      if (mode == std::end(kModes)) throw ECliUsage(TMsg::UnknownOption, {arg});
      // A check of an undo: what it would move.
      const bool checkUndo = (modeOption == "--check" && arg == "--undo") ||
                             (modeOption == "--undo" && arg == "--check");
      // Repeating a mode passes because modeOption equals arg; "--verify --undo" is refused with
      // both names.
      if (!modeOption.empty() && modeOption != arg && !checkUndo)
        throw ECliUsage(TMsg::ModesExclude, {modeOption, arg});
      // Both orders of --check and --undo end here as Undo with CheckUndo set. Keeping "--undo" as
      // modeOption lets either be repeated, while a third mode is still refused above.
      if (checkUndo || options.CheckUndo) {
        options.CheckUndo = true;
        modeOption = "--undo";
        options.Mode = CliOptions::TMode::Undo;
        continue;
      }
      modeOption = arg;
      options.Mode = mode->Mode;
    } else {
      // A lone "-", an empty argument and whatever follows "--" arrive here as paths.
      positional.push_back(arg);
    }
  }
  options.ModeOption = modeOption;
  options.Files = positional;
  // Returns before the folder checks, as these paths are files and may be many.
  if (options.Mode == CliOptions::TMode::Sha256) {
    if (positional.empty()) throw ECliUsage(TMsg::NoFileGiven, {});
    return options;
  }
  // --undo N: the first argument of digits alone.
  if (options.Mode == CliOptions::TMode::Undo) {
    // Nine digits at most keep the value small; a longer run of digits stays a path. "42" is built
    // as 4, then 4 * 10 + 2. Only the first match is taken, so in "--undo 3 7" the 7 is a path.
    // Zero is refused because UndoNumber 0 means none given.
    for (auto p = positional.begin(); p != positional.end(); ++p) {
      if (p->empty() || p->size() > 9 ||
          p->find_first_not_of("0123456789") != std::string::npos)
        continue;
      options.UndoNumber = 0;
      for (char c : *p)
        options.UndoNumber = options.UndoNumber * 10 + (c - '0');
      if (options.UndoNumber == 0) throw ECliUsage(TMsg::UndoNumberZero, {});
      // The erase invalidates p, so the loop must end right after it. Files is then set again,
      // without the number.
      positional.erase(p);
      break;
    }
    options.Files = positional;
  }
  // A merge or a check takes update sets besides the client folder; so does
  // --undo (the set to take out).
  const bool sets = options.Mode == CliOptions::TMode::Merge ||
                    options.Mode == CliOptions::TMode::Check ||
                    options.Mode == CliOptions::TMode::Undo;
  if (!sets && positional.size() > 1)
    throw ECliUsage(TMsg::ExtraFolder, {positional[1]});
  for (const std::string& path : positional)
    if (path.empty()) throw ECliUsage(TMsg::EmptyFolder, {});
  if (!positional.empty()) options.Folder = positional[0];
  return options;
}
