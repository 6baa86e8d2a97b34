// The stream seam: the merge pass talks to files only through TStream and
// TFileSystem, so tests can swap in memory files and injected faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/FileMapping.h"
#include "platform/StateFolder.h"

enum TFileMode {
  fmOpenRead = 0,       // existing file, read only
  fmOpenReadWrite = 2,  // existing file, read and write
  // Read and write, created empty when missing (in an existing folder): the
  // tool's own files only, never the game's.
  fmOpenOrCreate = 3,
  // Existing file, read only, beside other readers and writers (the game):
  // for the commands that only look. Refused while the file is held
  // unshared (by a merge).
  fmOpenReadShared = 4,
};

class TStream {
 public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Current length in bytes; leaves the position alone. Throws EReadError
  // naming the file, with the system's reason, when the system cannot tell
  // it: no caller may take a guess for it (writers append at it, rollbacks
  // cut back to it).
  virtual int64_t Size() = 0;
  int64_t Position() const { return Position_; }
  // Setting the position never fails; a later read or write may.
  void SetPosition(int64_t position) { Position_ = position; }

  // Pushes written bytes to the storage device; throws EWriteError.
  virtual void Flush() = 0;
  // Asks the system to start putting the length bytes at offset on the
  // device now, without waiting, so that a later Flush has less to wait
  // for. Only a hint: it may do nothing and reports no error.
  virtual void StartWriteBack(int64_t offset, int64_t length) {
    (void)offset;
    (void)length;
  }
  // Cuts the file to size bytes; throws EWriteError.
  virtual void Truncate(int64_t size) = 0;

  // Reads exactly count bytes or throws EReadError, with the system's code
  // when it refused the read.
  void ReadBuffer(void* buffer, size_t count);
  // Writes exactly count bytes or throws EWriteError, with the system's
  // code when it refused the write.
  void WriteBuffer(const void* buffer, size_t count);

  // True when a thread of the caller's may write, flush-start and size this
  // stream while the opener's thread works on the other streams of its file
  // system (never on this one at the same time): the operating system's
  // files. A layer that watches calls says no unless it can take them from
  // two threads.
  virtual bool CanWriteBehind() const { return false; }

  // A read-only mapping of the file as it is now, or null where the stream
  // has none (the caller then reads). Must not outlive the stream.
  virtual std::unique_ptr<TFileMapping> Map() { return nullptr; }

  // The file's path, for the detail of an error; empty when it has none.
  virtual std::string Path() const { return std::string(); }

  // What tells this file from every other on the machine, whatever name
  // reaches it (device and inode; volume serial and file index): the same
  // file gives the same text for as long as it exists. Empty where the
  // system gives none; throws EReadError when the system fails to tell.
  virtual std::string Identity() { return std::string(); }

 protected:
  // The backend's part, under ReadBuffer and WriteBuffer (the only reads
  // and writes callers make, which raise). Reads up to count bytes at the
  // position and advances it; returns how
  // many were read (0 at the end of the file, or when the system refused
  // the read: ReadError_ then says why).
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes count bytes at the position (extending the file at its end) and
  // advances the position by what was stored; returns that count (short
  // when the system refused: WriteError_ then says why).
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // The same on a stream this one wraps, at this one's position, taking
  // its reason for a short count as this one's.
  size_t ReadThrough(TStream& inner, void* buffer, size_t count);
  size_t WriteThrough(TStream& inner, const void* buffer, size_t count);

  int64_t Position_ = 0;
  long ReadError_ = 0;
  long WriteError_ = 0;
};

class TFileSystem {
 public:
  virtual ~TFileSystem() = default;
  // Opens an existing regular file (or, for fmOpenOrCreate, creates it),
  // unshared; throws EFOpenError, without waiting, for anything else (a
  // folder, a FIFO, a device).
  virtual std::unique_ptr<TStream> OpenFile(const std::string& path,
                                            TFileMode mode) = 0;
  // True when path names an existing entry that is not a folder.
  virtual bool FileExists(const std::string& path) = 0;
  // True when path names an existing folder.
  virtual bool FolderExists(const std::string& path) = 0;
  // True when the file at path cannot be opened for writing because it is
  // read-only (its attribute or permissions, or a read-only medium), as
  // TFileStream refuses it; false too when it is missing. Throws
  // EFOpenError when the system cannot tell.
  virtual bool IsReadOnly(const std::string& path) = 0;
  // Size of the regular file at path, read with sharing allowed; throws
  // EFOpenError, without waiting, for anything else.
  virtual int64_t FileSizeByName(const std::string& path) = 0;
  // Removes a file; throws EWriteError naming it, with the system's reason,
  // when it could not be removed. A file this program holds in read mode
  // can be removed: from then on no one can open it, while the holder reads
  // on until it closes the file. The removal may reach the device only with
  // FlushFolder.
  virtual void RemoveFile(const std::string& path) = 0;
  // Renames a file within its folder, replacing nothing, and makes the new
  // name durable; throws EWriteError naming `to`.
  virtual void RenameFile(const std::string& from, const std::string& to) = 0;
  // Puts the folder's entries (names created or removed) on the device;
  // throws EWriteError naming it, with the system's reason, when the system
  // reports that it could not. Where the system has no such call, nothing:
  // its file system journals them itself.
  virtual void FlushFolder(const std::string& path) = 0;
  // Creates one folder (its parent must exist); nothing when it exists.
  // Throws EWriteError naming it, with the system's reason.
  virtual void CreateFolder(const std::string& path) = 0;
  // The absolute path of an existing entry, as the system spells it: the
  // same entry by any relative path gives the same answer. Throws
  // EFOpenError when it cannot be resolved.
  virtual std::string FullPath(const std::string& path) = 0;
  // What tells this folder from every other (see TStream::Identity),
  // whatever name reaches it: another spelling, a link, a short name, a
  // drive letter given to a folder, a network name, a rename or a move.
  // Empty where the system gives none; throws EFOpenError when the folder
  // cannot be reached.
  virtual std::string FolderIdentity(const std::string& path) = 0;
  // The names (not paths) of the files in a folder that are not folders, in
  // no set order: a look over the tool's own folder. Throws EFOpenError when
  // the folder cannot be read.
  virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
  // The same for the folders in it ("." and ".." left out); none where a
  // file system does not tell.
  virtual std::vector<std::string> ListFolders(const std::string& folder) {
    (void)folder;
    return {};
  }
  // The system's folder for temporary files, absolute and without a
  // trailing separator ($TMPDIR when absolute, else /tmp; GetTempPathW):
  // where an update set packed in a zip is unpacked, outside the client.
  virtual std::string TempFolder() = 0;
  // Creates a new, empty folder in parent, named prefix and a part that no
  // other folder there has, private to the user; returns its path. Throws
  // EWriteError naming parent, with the system's reason.
  virtual std::string CreateUniqueFolder(const std::string& parent,
                                         const std::string& prefix) = 0;
  // Removes the files right in a folder, then the folder itself (one the
  // tool made: it holds no folders). Throws EWriteError naming the folder
  // when something stays.
  virtual void RemoveFolder(const std::string& path) = 0;
  // The clock, through the same seam as the files, since the history is
  // read and written with both: seconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t Now() { return SecondsSinceEpoch(); }
  // The system's present run (see SystemBootIdentity); empty: unknown.
  virtual std::string BootIdentity() { return SystemBootIdentity(); }
  // Lets the milliseconds pass, on the same clock (a wait for another
  // program to let go of a file).
  virtual void Pause(int milliseconds) { PauseMilliseconds(milliseconds); }
  // The folder of the user's merge histories (see platform/StateFolder.h);
  // empty when the system names none.
  virtual std::string StateFolder() { return UserStateFolder(); }
  // The bytes free to this user on the disk that holds folder; -1 when the
  // system does not tell.
  virtual int64_t FreeSpace(const std::string& folder) {
    (void)folder;
    return -1;
  }
};

// The operating system's file system.
TFileSystem& RealFileSystem();

// Reads the bytes [from, to) of stream in pieces of at most size bytes
// through buffer, giving each piece to take in order; throws EReadError
// (see ReadBuffer), and what take throws. Leaves the position after the
// last piece.
void ReadInPieces(
    TStream& stream, int64_t from, int64_t to, uint8_t* buffer, size_t size,
    const std::function<void(const uint8_t* piece, size_t n)>& take);

// Separator used when the tool joins paths (".\" on Windows, "./" elsewhere).
extern const char kPathDelimiter;
