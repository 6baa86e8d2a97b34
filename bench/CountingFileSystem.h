// Wraps a file system and counts the calls that reach the operating system:
// opens, size queries, reads, writes, flushes (of files and folders),
// truncations, renames and mappings. With TimePhases it also times them by
// phase: reading, appending, each flush on its own, and the history file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ForwardingFileSystem.h"

class CountingFileSystem : public ForwardingFileSystem {
 public:
  explicit CountingFileSystem(TFileSystem& inner)
      : ForwardingFileSystem(inner) {}

  std::unique_ptr<TStream> OpenFile(const std::string& path,
                                    TFileMode mode) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  int64_t FileSizeByName(const std::string& path) override;
  bool IsReadOnly(const std::string& path) override {
    ++Calls;
    return Inner_.IsReadOnly(path);
  }
  void RemoveFile(const std::string& path) override;
  void RenameFile(const std::string& from, const std::string& to) override;
  void FlushFolder(const std::string& path) override;
  void CreateFolder(const std::string& path) override;
  std::string FullPath(const std::string& path) override;
  std::string FolderIdentity(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder) override;

  // Also taken from the thread that appends beside the pass.
  std::atomic<int64_t> Calls{0};
  int64_t Flushes = 0;  // also counted in Calls
  int64_t Reads = 0;    // also counted in Calls
  // Copies out of file mappings (no system call; mapping a file is one).
  int64_t MappedCopies = 0;
  int64_t MappedBatches = 0;  // batches of copies, also counted in Calls
  int64_t BatchedCopies = 0;  // the copies in them
  // Reads on the thread beside the pass (the set's content sums).
  std::atomic<int64_t> AsideReads{0};
  // Counts flushes without making them: shows what the merge costs apart
  // from putting its bytes on the device.
  bool SkipFlushes = false;
  // Offers no mappings: the merge reads everything with read calls.
  bool NoMappings = false;

  // Seconds spent in the calls, by phase; only with TimePhases set (the
  // clock is read around every call and mapped copy).
  struct Flush {
    std::string Name;  // the file's or folder's last path element
    double Seconds;
  };
  struct PhaseTimes {
    double Reading = 0;          // read calls
    double Copying = 0;          // copies out of mappings
    double Appending = 0;        // writes, write-back starts and truncations
    double History = 0;          // every call on the history file
    double Other = 0;            // opens, sizes, mappings, removals, ...
    std::vector<Flush> Flushes;  // the other files' and folders', in order
  };
  bool TimePhases = false;
  // Files whose path begins so are the history's.
  std::string HistoryFolder;
  PhaseTimes Phases;
};
