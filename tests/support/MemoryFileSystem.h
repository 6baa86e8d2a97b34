// An in-memory file system for tests: files are byte vectors, opens are
// exclusive as on the real backends (a file created only by fmOpenOrCreate,
// in a folder that exists), every call is logged, and a hook may make any
// call fail. As on the real backends, a file held in read mode can
// be deleted: it is then delete-pending (no longer there for FileExists and
// opens, still readable through its stream) until that stream closes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "tests/support/Bytes.h"

class MemoryFileSystem : public TFileSystem {
 public:
  enum class TOp {
    Open,
    Close,
    Exists,
    FolderExists,
    SizeByName,
    Delete,
    Size,
    Read,
    Write,
    Flush,
    Truncate,
    Map,      // a stream's mapping made
    MapRead,  // bytes copied out of a mapping
    MakeFolder,
    FullPath,
    Rename,
    FlushFolder,
    List,
  };
  struct TCall {
    TOp Op;
    std::string Path;
    size_t Count = 0;  // bytes asked, for reads and writes
  };
  // Called before each call takes effect. It may throw the error the call
  // would raise, or, for a read or a write, return fewer bytes than asked
  // to move (return -1 to let the call go through).
  using THook = std::function<int64_t(const TCall&)>;

  // Files the test sets up or inspects.
  void Put(const std::string& path, Bytes bytes) {
    Files[path] = std::move(bytes);
  }
  Bytes& Get(const std::string& path) { return Files.at(path); }
  bool Has(const std::string& path) const { return Files.count(path) != 0; }
  void MakeReadOnly(const std::string& path) { ReadOnly.insert(path); }
  // A folder exists when a file lies in it, or when it is added here.
  std::set<std::string> Folders;
  // What FreeSpace tells of every folder (-1: the system does not tell).
  int64_t Free = -1;
  int64_t FreeSpace(const std::string&) override { return Free; }
  // What StateFolder tells, when set (else the user's, as the system's).
  std::string State;
  std::string StateFolder() override {
    return State.empty() ? TFileSystem::StateFolder() : State;
  }

  std::unique_ptr<TStream> OpenFile(const std::string& path,
                                    TFileMode mode) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  int64_t FileSizeByName(const std::string& path) override;
  bool IsReadOnly(const std::string& path) override {
    return Files.count(path) && ReadOnly.count(path);
  }
  void RemoveFile(const std::string& path) override;
  // Refused when `to` exists or `from` is open.
  void RenameFile(const std::string& from, const std::string& to) override;
  void FlushFolder(const std::string& path) override;
  // A folder whose parent exists (or is a root) is made; else the
  // system's "not found".
  void CreateFolder(const std::string& path) override;
  // Paths are kept as given: the path itself.
  std::string FullPath(const std::string& path) override;
  // Identities: those set in Identities, else one made from the path (so a
  // test gives another name the same identity, or a file put in place of
  // another a new one, by setting it).
  std::string FolderIdentity(const std::string& path) override;
  // The files right in the folder, delete-pending ones left out.
  std::vector<std::string> ListFiles(const std::string& folder) override;
  std::vector<std::string> ListFolders(const std::string& folder) override;
  // The temporary folder is Temp; unique folders are numbered in it.
  std::string TempFolder() override { return Temp; }
  std::string Temp = "tmp";
  std::string CreateUniqueFolder(const std::string& parent,
                                 const std::string& prefix) override;
  // The files right in the folder go, then the folder, unless a file
  // stays in it (one held unshared, or delete-pending until let go).
  void RemoveFolder(const std::string& path) override;
  int UniqueFolders = 0;
  // The system's clock, unless a test set Clock.
  int64_t Now() override { return Clock >= 0 ? Clock : TFileSystem::Now(); }
  int64_t Clock = -1;
  // The "system's" present run: the same for every run of a test unless it
  // changes it, standing for a restart (after a simulated power cut, whose
  // writes may then be lost); empty: unknown.
  std::string BootIdentity() override { return Boot; }
  std::string Boot = "the first start";
  // A pause lets no time pass: it is counted, and OnPause is called (a test
  // lets go of a file there).
  void Pause(int milliseconds) override {
    PausedMs += milliseconds;
    if (OnPause) OnPause();
  }
  int64_t PausedMs = 0;
  std::function<void()> OnPause;
  std::string IdentityOf(const std::string& path) const;
  std::map<std::string, std::string> Identities;

  // Every call made, in order ("open <path>", "close <path>", ...) when
  // LogCalls is set.
  std::vector<std::string> Log;
  bool LogCalls = false;
  THook Hook;
  // Every file, delete-pending ones included.
  std::map<std::string, Bytes> Files;
  std::set<std::string> ReadOnly;
  std::map<std::string, TFileMode> Held;     // files held unshared, and how
  std::map<std::string, int> SharedReaders;  // fmOpenReadShared opens
  std::set<std::string> DeletePending;
  std::set<std::string> Undeletable;
  // Files whose removal reports success but leaves them (a system that
  // removes a held file only once it is let go, and fails to then).
  std::set<std::string> KeptOnRemoval;
  // Folders whose entries the system reports it could not put on the
  // device.
  std::set<std::string> UnflushableFolders;
  // The system's code that a refused removal reports; 0 for none.
  long RemoveError = 0;
  // Whether streams offer mappings (as the real backends do): off, the pass
  // reads everything with read calls.
  bool Mappable = false;
  // The system's code that a write cut short by the hook reports (as a full
  // disk's ENOSPC would); 0 for none.
  long ShortWriteError = 0;
  // The same for a read (as a failing device's EIO would).
  long ShortReadError = 0;

  int64_t Call(TOp op, const std::string& path, size_t count = 0);
};
