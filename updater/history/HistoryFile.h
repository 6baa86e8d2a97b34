// The merge history of one client folder on disk, through the file seam: a
// file of its own in the user's state folder (see platform/StateFolder.h),
// never in the client folder. Each line appended is flushed to the device
// before Append returns. Held unshared while open, as the archives are.
//
// The file is named from the folder's identity, not its path: every name
// that reaches the folder (another spelling, a link, a short name, a drive
// letter given to it, a network name; the folder renamed or moved) finds
// the same history. A copy of the whole folder is another folder and
// starts a history of its own. A history that an earlier version named
// from the folder's path is taken over (renamed) when found; so is one
// found by the client's content when the identity changed (see
// HistoryByContent.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Stream.h"
#include "updater/history/MergeHistory.h"

class HistoryFile {
 public:
  // The history of the client folder root, kept in folder. Throws
  // EFOpenError when the client folder cannot be reached.
  HistoryFile(TFileSystem& fileSystem, const std::string& folder,
              const std::string& root);
  ~HistoryFile();
  HistoryFile(const HistoryFile&) = delete;
  HistoryFile& operator=(const HistoryFile&) = delete;

  const std::string& Path() const { return Path_; }
  // The client folder's full path and identity, as the history knows it.
  const std::string& FullRoot() const { return FullRoot_; }
  const std::string& FolderIdentity() const { return Identity_; }
  // Creates the folder and the file when missing, opens it to append and
  // reads it. now: the time the line naming the folder gives, if the file
  // is new.
  void OpenToAppend(int64_t now);
  // Reads the file, if there is one (an empty history otherwise), and lets
  // it go. In bounded memory, whatever its size.
  void Read();
  const MergeHistory& History() const { return History_; }

  // Adds the line of the event and flushes it; what a cut write left after
  // the last sound line is cut off first. Throws the write error.
  void Append(const HistoryEvent& event);
  // The length of the file's sound lines: a mark to cut back to.
  int64_t Length() const { return History_.SoundLength(); }
  // Cuts off every line after the mark, durably, and lets the file go (what
  // it says is then no longer followed). Throws the write error.
  void CutBackTo(int64_t length);

  // The state folder, and the file an earlier version would have named.
  const std::string& Folder() const { return Folder_; }
  const std::string& EarlierPath() const { return EarlierPath_; }
  // Continues the history file `other` (of this client, found by content)
  // under this folder's name: renamed to it, or with copy a copy made
  // (atomically: a cut leaves the name as it was). A history already at
  // the name is kept beside it under a name of its own; an empty one is
  // removed. Opened to append again if it was. Throws the errors of the
  // move and of the reading.
  void TakeUp(const std::string& other, bool copy, int64_t now);
  // Reads the history file `other` where it lies, for a run that only
  // looks.
  void ReadInPlace(const std::string& other);

 private:
  void ReadOpenFile();
  void TakeOverEarlierName();
  void CopyFile(const std::string& from, const std::string& to);

  TFileSystem& FileSystem_;
  std::string Folder_, FullRoot_, Identity_, Path_, EarlierPath_;
  std::unique_ptr<TStream> File_;
  MergeHistory History_;
  int64_t FileSize_ = 0;
  // What the next Append writes before its line: in an empty file, the
  // line naming the client folder (so a person who opens the file can tell
  // which client it is about).
  std::string FolderLine_;
  bool NameFolder_ = false;  // taken up: name this folder again
  std::string Line_;
};

// Creates folder and any missing folder above it.
void CreateFolders(TFileSystem& fileSystem, const std::string& folder);
