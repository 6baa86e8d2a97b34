// A file layer that loses power: it passes every call to a memory file
// system, remembers what each file held at its last flush and the writes
// and cuts made since, and at a chosen change (a write, flush, truncation,
// deletion, rename, flush of a folder, or the creation of a file or folder)
// stops everything. A file once created stays, empty until flushed (the
// backends make its folder's entry durable), and so does a rename; a
// deletion stays only once its folder is flushed, and so does a folder's
// creation once its parent is (else the folder, and all that was put in
// it, may be gone). Restore then
// puts on the "disk" what a power cut may leave: every unflushed change
// dropped, kept or garbled.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/MemoryFileSystem.h"

// Thrown at the cut and at every call after it; no error the tool knows.
struct PowerCut {};

class CutFileSystem : public TFileSystem {
 public:
  enum class TAfter { Drop, Keep, Garble, Mixed, Torn, Zeroed };

  explicit CutFileSystem(MemoryFileSystem& inner) : Inner(inner) {}

  std::unique_ptr<TStream> OpenFile(const std::string& path,
                                    TFileMode mode) override;
  bool FileExists(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  int64_t FileSizeByName(const std::string& path) override;
  bool IsReadOnly(const std::string& path) override {
    Before(false);
    return Inner.IsReadOnly(path);
  }
  void RemoveFile(const std::string& path) override;
  void RenameFile(const std::string& from, const std::string& to) override;
  void FlushFolder(const std::string& path) override;
  void CreateFolder(const std::string& path) override;
  std::string FullPath(const std::string& path) override;
  std::string FolderIdentity(const std::string& path) override;
  // Temporary folders pass straight through: no test cuts power there.
  std::string TempFolder() override { return Inner.TempFolder(); }
  std::string CreateUniqueFolder(const std::string& parent,
                                 const std::string& prefix) override {
    return Inner.CreateUniqueFolder(parent, prefix);
  }
  void RemoveFolder(const std::string& path) override {
    Inner.RemoveFolder(path);
  }
  int64_t Now() override { return Inner.Now(); }
  std::string BootIdentity() override { return Inner.BootIdentity(); }
  std::vector<std::string> ListFiles(const std::string& folder) override;

  // What the disk holds after the cut. Garble writes random bytes where an
  // unflushed write went, for the files that `garble` selects; Mixed drops,
  // keeps or garbles each unflushed change at random. Torn keeps every
  // unflushed change but only a part of each file's last write at its end,
  // as a write stopped between pages by a kill does. Zeroed keeps each
  // file's new size but none of the unflushed bytes, which read as zeros
  // (file systems that log a new size before the data, such as ext4 with
  // data=writeback). A deletion whose folder was not flushed is dropped
  // (the file is back, as it last was on the disk) by Drop, at random by
  // Mixed, and kept by the others; so is a folder created whose parent was
  // not flushed since (gone, with all in it).
  void Restore(TAfter how, uint64_t seed,
               bool (*garble)(const std::string& path));

  // The change at which the power goes; counted from 0. Changes seen so
  // far.
  size_t CutAt = SIZE_MAX;
  size_t Changes = 0;
  bool Cut = false;
  // The change that each deletion made (or was to make), by path.
  std::map<std::string, size_t> DeletedAt;
  MemoryFileSystem& Inner;

  // Called before every call; throws PowerCut after the cut.
  void Before(bool change);
  // Told before each change is made (for a test that watches the moments
  // of a run).
  std::function<void()> OnChange;
  // The file's bytes as its last flush left them on the disk, as far as
  // this file system has seen it (its size when first opened, else).
  int64_t DurableSize(const std::string& path) const {
    const auto d = Durable_.find(path);
    return d != Durable_.end()
               ? int64_t(d->second.size())
               : (Inner.Has(path) ? int64_t(Inner.Get(path).size()) : 0);
  }
  struct TPending {
    bool Truncate;
    int64_t At;  // write position, or the new size
    size_t Length;
  };
  void Opened(const std::string& path);
  void Flushed(const std::string& path) {
    Durable_[path] = Inner.Get(path);
    Pending_[path].clear();
  }
  void Changed(const std::string& path, TPending p) {
    Pending_[path].push_back(p);
  }

 private:
  std::map<std::string, Bytes> Durable_;
  // Deletions not yet made durable by a flush of their folder, with what
  // the disk held of each file.
  std::map<std::string, Bytes> PendingDeletions_;
  std::map<std::string, std::vector<TPending>> Pending_;
  // Folders created whose parent has not been flushed since.
  std::set<std::string> NewFolders_;
};
