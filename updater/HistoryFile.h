// The merge history of one client folder on disk, through the file seam: a
// file of its own in the user's state folder (see platform/StateFolder.h),
// never in the client folder. Each line appended is flushed to the device
// before Append returns. Held unshared while open, as the archives are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Stream.h"
#include "updater/MergeHistory.h"

class HistoryFile {
 public:
  // The history of the client folder root, kept in folder. Throws
  // EFOpenError when the folder's full path cannot be found.
  HistoryFile(TFileSystem& fileSystem, const std::string& folder,
              const std::string& root);
  ~HistoryFile();
  HistoryFile(const HistoryFile&) = delete;
  HistoryFile& operator=(const HistoryFile&) = delete;

  const std::string& Path() const { return Path_; }
  // Creates the folder and the file when missing, opens it to append and
  // reads it. now: the time the line naming the folder gives, if the file
  // is new.
  void OpenToAppend(int64_t now);
  // Reads the file, if there is one (an empty history otherwise), and lets
  // it go.
  void Read();
  bool Exists() const { return Exists_; }
  const MergeHistory& History() const { return History_; }

  // Adds the line of the event and flushes it; what a cut write left after
  // the last sound line is cut off first. Throws the write error.
  void Append(const HistoryEvent& event);
  // The length of the file's sound lines: a mark to cut back to.
  int64_t Length() const { return History_.SoundLength(); }
  // Cuts off every line after the mark, durably, and lets the file go (what
  // it says is then no longer followed). Throws the write error.
  void CutBackTo(int64_t length);

 private:
  void ReadOpenFile();

  TFileSystem& FileSystem_;
  std::string Folder_, FullRoot_, Path_;
  std::unique_ptr<TStream> File_;
  MergeHistory History_;
  bool Exists_ = false;
  int64_t FileSize_ = 0;
  // What the next Append writes before its line: in an empty file, the
  // line naming the client folder (so a person who opens the file can tell
  // which client it is about).
  std::string FolderLine_;
  std::string Line_;
};

// Creates folder and any missing folder above it.
void CreateFolders(TFileSystem& fileSystem, const std::string& folder);
