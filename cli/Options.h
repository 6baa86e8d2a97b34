// The command line of graphic-updater.
#pragma once

#include <string>
#include <vector>

struct CliOptions {
  enum class TMode { Merge, Check, Verify, Help, Version } Mode = TMode::Merge;
  std::string Folder = ".";
};

// Throws std::invalid_argument with a one-line reason on a bad command line.
CliOptions ParseCliOptions(const std::vector<std::string>& args);

extern const char kUsage[];
