#include "cli/Options.h"

#include <stdexcept>

const char kUsage[] =
    "usage: graphic-updater [--check | --verify] [DIR]\n"
    "\n"
    "Appends the update set (Ainfo.bin, A.bin, Ginfo.bin, G.bin) in DIR to\n"
    "the client archives in DIR/BIN/puk3, then deletes the update set.\n"
    "DIR defaults to the current folder.\n"
    "\n"
    "  --check    walk the update set and report what a merge would append;\n"
    "             write and delete nothing\n"
    "  --verify   check that every record of the client archives points at\n"
    "             data that is there; exit 0 when the archives are sound\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "exit status: 0 done, 1 error (the client archives are left as they\n"
    "were) or, with --verify, unsound archives, 2 bad command line, 3 no\n"
    "update set in DIR\n";

CliOptions ParseCliOptions(const std::vector<std::string>& args) {
  CliOptions options;
  bool haveFolder = false;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--check")
        options.Mode = CliOptions::TMode::Check;
      else if (arg == "--verify")
        options.Mode = CliOptions::TMode::Verify;
      else if (arg == "--help" || arg == "-h")
        return CliOptions{CliOptions::TMode::Help, "."};
      else if (arg == "--version")
        return CliOptions{CliOptions::TMode::Version, "."};
      else
        throw std::invalid_argument("unknown option: " + arg);
    } else if (haveFolder) {
      throw std::invalid_argument("more than one folder given: " + arg);
    } else {
      options.Folder = arg;
      haveFolder = true;
    }
  }
  return options;
}
