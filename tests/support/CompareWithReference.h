// The tool's pass and the plain reference pass run on the same eight files,
// each in a memory file system of its own, and what differs between them:
// the kind of error, the progress reports, and the bytes of every file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Fixture.h"
#include "updater/Updater.h"

struct PassOptions {
  // Whether the memory files offer mappings.
  bool Mappable = false;
  // The tool's buffers.
  MergeBufferSizes Buffers;
  // The tool's history folder; unset: the Updater's own.
  std::optional<std::string> HistoryFolder;
  // After a merge, finish the run: the tool's Finish, and the reference
  // deletes the update set as Finish does.
  bool Finish = false;
};

struct PassResult {
  bool Opened = false;  // the tool found an update set
  bool Merged = false;  // the merge returned
  // The error's message, and its kind ("read error", "write error",
  // "open error" or the type's name): the kind, not the exact type, as the
  // tool tells more about a damaged set than the reference does.
  std::optional<std::string> Error;
  std::string ErrorKind;
  bool HistoryProblem = false;
  std::vector<int32_t> Progress;
  FileSet Files;
  // Update files still there: a deleted file and an empty one look the same
  // in Files.
  int UpdateFilesLeft = 0;
};

// Puts `in` into fs and runs the tool on it: Open, Merge and, when asked,
// Finish. Only the project's own errors are caught; fs is left as the run
// left it.
PassResult RunToolPass(MemoryFileSystem& fs, const FileSet& in,
                       const PassOptions& options = {});
// The same with the reference pass: the repair of a torn index, the merge,
// and, when asked, the update set deleted.
PassResult RunReferencePass(MemoryFileSystem& fs, const FileSet& in,
                            const PassOptions& options = {});

// One line for each difference; empty when the tool did as the reference.
// A file is told by its size and its first differing byte rather than
// dumped, as it may be megabytes.
std::string PassDifferences(const PassResult& tool,
                            const PassResult& reference);

// The same for the eight files alone.
std::string FileDifferences(const FileSet& got, const FileSet& want);

struct Comparison {
  PassResult Tool, Reference;
  std::string Differences;  // empty when none
};
Comparison CompareWithReference(const FileSet& in,
                                const PassOptions& options = {});
