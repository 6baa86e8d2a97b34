#include "cli/Options.h"

#include <algorithm>
#include <iterator>

#include "platform/Stream.h"

CliOptions ParseCliOptions(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // "/?" as every Windows program takes it (elsewhere a path).
    if (arg == "--help" || arg == "-h" ||
        (arg == "/?" && kPathDelimiter == '\\'))
      return CliOptions{CliOptions::TMode::Help, "."};
    if (arg == "--version") return CliOptions{CliOptions::TMode::Version, "."};
  }
  CliOptions options;
  std::string modeOption, folder;
  bool haveFolder = false;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      const struct {
        const char* Name;
        CliOptions::TMode Mode;
      } kModes[] = {{"--check", CliOptions::TMode::Check},
                    {"--verify", CliOptions::TMode::Verify},
                    {"--history", CliOptions::TMode::History},
                    {"--undo", CliOptions::TMode::Undo},
                    {"--forget", CliOptions::TMode::Forget}};
      const auto* mode =
          std::find_if(std::begin(kModes), std::end(kModes),
                       [&arg](const auto& m) { return arg == m.Name; });
      if (mode == std::end(kModes)) throw ECliUsage(TMsg::UnknownOption, {arg});
      if (!modeOption.empty() && modeOption != arg)
        throw ECliUsage(TMsg::ModesExclude, {modeOption, arg});
      modeOption = arg;
      options.Mode = mode->Mode;
    } else if (haveFolder) {
      throw ECliUsage(TMsg::ExtraFolder, {arg});
    } else {
      folder = arg;
      haveFolder = true;
    }
  }
  if (haveFolder) {
    if (folder.empty()) throw ECliUsage(TMsg::EmptyFolder, {});
    options.Folder = folder;
  }
  return options;
}
