/*
 * A file system in memory for tests: files are byte vectors keyed by their path, and a folder
 * exists when it is listed or when a file lies beneath it. Operations report to Call, which can
 * log them and lets a hook make them fail or cut a transfer short. Streams and mappings keep no
 * bytes of their own but look the path up in Files at each use, so they see changes made
 * elsewhere. OpenFile enters each stream in Held or SharedReaders and the stream's destructor
 * takes it out, so the file system has to outlive its streams and mappings.
 */
#include "tests/support/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"

namespace {

// The switch has no default, so a compiler that warns of unhandled enumerators can point to a new
// operation without a word for the log.
const char* Name(MemoryFileSystem::TOp op) {
  switch (op) {
    case MemoryFileSystem::TOp::Open:
      return "open";
    case MemoryFileSystem::TOp::Close:
      return "close";
    case MemoryFileSystem::TOp::Exists:
      return "exists";
    case MemoryFileSystem::TOp::FolderExists:
      return "folderexists";
    case MemoryFileSystem::TOp::SizeByName:
      return "sizebyname";
    case MemoryFileSystem::TOp::Delete:
      return "delete";
    case MemoryFileSystem::TOp::Size:
      return "size";
    case MemoryFileSystem::TOp::Read:
      return "read";
    case MemoryFileSystem::TOp::Write:
      return "write";
    case MemoryFileSystem::TOp::Flush:
      return "flush";
    case MemoryFileSystem::TOp::Truncate:
      return "truncate";
    case MemoryFileSystem::TOp::Map:
      return "map";
    case MemoryFileSystem::TOp::MapRead:
      return "mapread";
    case MemoryFileSystem::TOp::MakeFolder:
      return "makefolder";
    case MemoryFileSystem::TOp::FullPath:
      return "fullpath";
    case MemoryFileSystem::TOp::Rename:
      return "rename";
    case MemoryFileSystem::TOp::FlushFolder:
      return "flushfolder";
    case MemoryFileSystem::TOp::List:
      return "list";
  }
  return "?";
}

// Copies out of the file's bytes as they are at each copy, as a real
// mapping shows the file: bytes cut off since are a read error.
class MemoryMapping : public TFileMapping {
 public:
  MemoryMapping(MemoryFileSystem& fs, const std::string& path)
      : Fs_(fs), Path_(path) {}
  void CopyOut(int64_t pos, void* buffer, size_t n) override {
    // Called before the bytes are looked up, so a hook that shortens the file here is noticed by
    // the check below. The count it returns is not used; to fail the copy, it has to throw.
    Fs_.Call(MemoryFileSystem::TOp::MapRead, Path_, n);
    const Bytes& d = Fs_.Files.at(Path_);
    // Compares n with what is left rather than adding it to pos, which could overflow. With 10
    // bytes and pos 8, n = 3 exceeds the 2 left and throws; pos 10 with n = 0 passes.
    if (pos < 0 || pos > int64_t(d.size()) ||
        int64_t(n) > int64_t(d.size()) - pos)
      throw EReadError(ErrorDetail(Path_, pos, int64_t(n)));
    std::memcpy(buffer, d.data() + pos, n);
  }

 private:
  MemoryFileSystem& Fs_;
  // Refers to the string inside the stream that made the mapping, so the mapping must not be used
  // after that stream is gone.
  const std::string& Path_;
};

class MemoryStream : public TStream {
 public:
  MemoryStream(MemoryFileSystem& fs, std::string path, TFileMode mode)
      : Fs_(fs), Path_(std::move(path)), Mode_(mode) {}
  ~MemoryStream() override {
    if (Mode_ == fmOpenReadShared) {
      // The entry goes with the last reader, because OpenFile asks only whether there is one and
      // not how many it counts.
      if (--Fs_.SharedReaders[Path_] == 0) Fs_.SharedReaders.erase(Path_);
    } else {
      Fs_.Held.erase(Path_);
    }
    // A file that RemoveFile could only mark as pending disappears here, when its stream closes.
    if (Fs_.DeletePending.erase(Path_)) Fs_.Files.erase(Path_);
    Fs_.Call(MemoryFileSystem::TOp::Close, Path_);
  }
  int64_t Size() override {
    Fs_.Call(MemoryFileSystem::TOp::Size, Path_);
    return int64_t(Data().size());
  }

 protected:
  size_t Read(void* buffer, size_t count) override {
    int64_t allowed = Fs_.Call(MemoryFileSystem::TOp::Read, Path_, count);
    // Zero together with a short count means a plain end of file; only a read cut short by the
    // hook sets an error below.
    ReadError_ = 0;
    Bytes& d = Data();
    if (Position_ < 0 || Position_ >= int64_t(d.size())) return 0;
    size_t n = std::min(count, size_t(int64_t(d.size()) - Position_));
    // With 10 bytes, position 4 and count 8, n is 6. A hook that allows 2 gives 2 bytes and
    // ShortReadError; one that allows 6 or more, or returns a negative number, changes nothing.
    if (allowed >= 0 && size_t(allowed) < n) {
      n = size_t(allowed);
      ReadError_ = Fs_.ShortReadError;
    }
    std::memcpy(buffer, d.data() + Position_, n);
    Position_ += n;
    return n;
  }
  size_t Write(const void* buffer, size_t count) override {
    int64_t allowed = Fs_.Call(MemoryFileSystem::TOp::Write, Path_, count);
    if (Mode_ == fmOpenRead || Mode_ == fmOpenReadShared || Position_ < 0)
      return 0;
    size_t n = allowed >= 0 ? std::min(count, size_t(allowed)) : count;
    if (n < count) WriteError_ = Fs_.ShortWriteError;
    Bytes& d = Data();
    // A memory file ends where a vector must (2 GiB in a 32-bit build).
    if (Position_ > int64_t(d.max_size()) - int64_t(n)) return 0;
    // Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte file make
    // it 12 long, with bytes 4 to 9 zero.
    if (int64_t(d.size()) < Position_ + int64_t(n))
      d.resize(size_t(Position_) + n);
    std::memcpy(d.data() + Position_, buffer, n);
    Position_ += n;
    return n;
  }

 public:
  void Flush() override { Fs_.Call(MemoryFileSystem::TOp::Flush, Path_); }
  std::unique_ptr<TFileMapping> Map() override {
    // Null tells the caller that there is no mapping. It is returned before Call, so such a
    // request is neither logged nor seen by the hook.
    if (!Fs_.Mappable) return nullptr;
    Fs_.Call(MemoryFileSystem::TOp::Map, Path_);
    return std::make_unique<MemoryMapping>(Fs_, Path_);
  }
  std::string Path() const override { return Path_; }
  std::string Identity() override { return Fs_.IdentityOf(Path_); }
  void Truncate(int64_t size) override {
    Fs_.Call(MemoryFileSystem::TOp::Truncate, Path_);
    if (Mode_ == fmOpenRead || Mode_ == fmOpenReadShared) throw EWriteError();
    // A size larger than the file's lengthens it with zeros.
    Data().resize(size_t(size));
  }

 private:
  // at() throws for a path no longer in Files, where [] would quietly bring the file back empty.
  Bytes& Data() { return Fs_.Files.at(Path_); }
  MemoryFileSystem& Fs_;
  std::string Path_;
  TFileMode Mode_;
};

}  // namespace

// Logs before the hook runs, so a call that the hook makes fail is in the log too. The result is
// the number of bytes allowed, -1 for no limit; only Read and Write heed it, so a hook fails other
// operations by throwing.
int64_t MemoryFileSystem::Call(TOp op, const std::string& path, size_t count) {
  if (LogCalls) Log.push_back(std::string(Name(op)) + " " + path);
  return Hook ? Hook(TCall{op, path, count}) : -1;
}

std::unique_ptr<TStream> MemoryFileSystem::OpenFile(const std::string& path,
                                                    TFileMode mode) {
  Call(TOp::Open, path);
  // A folder is no file to open, as on the real backends.
  if (!Files.count(path) && Folders.count(path))
    throw EFOpenError(path, TFileFault::NotRegular);
  // The parent folder is checked before the file is made, so a refused creation leaves nothing
  // behind. For "a/b.bin" the folder "a" must exist; a name without a separator, or directly under
  // "/", needs no parent.
  if (mode == fmOpenOrCreate && !Files.count(path)) {
    const size_t cut = path.find_last_of("/\\");
    if (cut != std::string::npos && cut > 0 &&
        !FolderExists(path.substr(0, cut)))
      throw EFOpenError(path, TFileFault::NotFound);
    Files[path];
  }
  if (!Files.count(path)) throw EFOpenError(path, TFileFault::NotFound);
  // A delete-pending file refuses every opener, as Windows does.
  if (DeletePending.count(path))
    throw EFOpenError(path, TFileFault::AccessDenied);
  // A stream in Held shuts out everyone, shared readers too. Shared readers shut out only the
  // other modes, so several of them can have the file open together.
  if (Held.count(path) ||
      (mode != fmOpenReadShared && SharedReaders.count(path)))
    throw EFOpenError(path, TFileFault::Held);
  // Tested after the holders, so a file both held and read-only is reported as held.
  if (mode != fmOpenRead && mode != fmOpenReadShared && ReadOnly.count(path))
    throw EFOpenError(path, TFileFault::ReadOnly);
  if (mode == fmOpenReadShared)
    ++SharedReaders[path];
  else
    Held[path] = mode;
  return std::make_unique<MemoryStream>(*this, path, mode);
}

bool MemoryFileSystem::FileExists(const std::string& path) {
  Call(TOp::Exists, path);
  // A delete-pending file is still in Files for the stream that holds it, but counts as gone here.
  return Files.count(path) != 0 && !DeletePending.count(path);
}

int64_t MemoryFileSystem::FileSizeByName(const std::string& path) {
  Call(TOp::SizeByName, path);
  if (!Files.count(path) || DeletePending.count(path)) throw EFOpenError(path);
  return int64_t(Files.at(path).size());
}

bool MemoryFileSystem::FolderExists(const std::string& path) {
  Call(TOp::FolderExists, path);
  if (Folders.count(path)) return true;
  // The character after the prefix has to be a separator; otherwise "/ab/x" would make "/a" a
  // folder.
  for (const auto& file : Files)
    if (file.first.size() > path.size() &&
        file.first.compare(0, path.size(), path) == 0 &&
        (file.first[path.size()] == '/' || file.first[path.size()] == '\\'))
      return true;
  return false;
}

void MemoryFileSystem::RemoveFile(const std::string& path) {
  Call(TOp::Delete, path);
  const auto refuse = [&] { throw EWriteError(path, RemoveError); };
  if (!Files.count(path) || DeletePending.count(path) ||
      Undeletable.count(path))
    refuse();
  if (KeptOnRemoval.count(path)) return;  // said, not done
  const auto held = Held.find(path);
  if (held == Held.end()) {
    Files.erase(path);
  } else {
    // Held for reading, the file is only marked and goes when that stream closes; held in any
    // other mode, it cannot be deleted.
    if (held->second != fmOpenRead) refuse();
    DeletePending.insert(path);
  }
}

void MemoryFileSystem::RenameFile(const std::string& from,
                                  const std::string& to) {
  Call(TOp::Rename, to);
  // An existing target is refused rather than replaced, so a caller has to remove it first.
  if (!Files.count(from) || Files.count(to) || Held.count(from) ||
      DeletePending.count(from))
    throw EWriteError(ErrorDetail(to));
  Files[to] = std::move(Files[from]);
  Files.erase(from);
  // An identity set by a test moves with the file. Without one, the identity comes from the path
  // and so changes with the name.
  if (Identities.count(from)) {
    Identities[to] = Identities[from];
    Identities.erase(from);
  }
}

void MemoryFileSystem::FlushFolder(const std::string& path) {
  Call(TOp::FlushFolder, path);
  if (UnflushableFolders.count(path)) throw EWriteError(ErrorDetail(path));
}

std::string MemoryFileSystem::IdentityOf(const std::string& path) const {
  const auto id = Identities.find(path);
  return id != Identities.end() ? id->second : "memory:" + path;
}

std::string MemoryFileSystem::FolderIdentity(const std::string& path) {
  Call(TOp::FullPath, path);
  // Trailing separators are dropped so that "/a/" and "/a" have one identity; a lone "/" is kept.
  std::string p = path;
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  if (p != "." && !FolderExists(p))
    throw EFOpenError(path, TFileFault::NotFound);
  return IdentityOf(p);
}

std::vector<std::string> MemoryFileSystem::ListFiles(
    const std::string& folder) {
  Call(TOp::List, folder);
  if (!FolderExists(folder)) throw EFOpenError(folder, TFileFault::NotFound);
  std::vector<std::string> names;
  for (const auto& file : Files) {
    const std::string& p = file.first;
    // The length test comes first, as it also keeps the index of the separator within the string.
    if (p.size() <= folder.size() + 1 || p.compare(0, folder.size(), folder) ||
        (p[folder.size()] != '/' && p[folder.size()] != '\\') ||
        DeletePending.count(p))
      continue;
    const std::string name = p.substr(folder.size() + 1);
    // Only files directly in the folder: for "/a", the file "/a/b/y" leaves "b/y", which still
    // holds a separator and is skipped.
    if (name.find_first_of("/\\") == std::string::npos) names.push_back(name);
  }
  return names;
}

void MemoryFileSystem::CreateFolder(const std::string& path) {
  Call(TOp::MakeFolder, path);
  if (FolderExists(path)) return;
  if (Files.count(path))
    throw EWriteError(ErrorDetail(path, TFileFault::NotRegular));
  const size_t cut = path.find_last_of("/\\");
  // No parent is asked for when the path has no separator, lies directly under "/", or follows a
  // drive, as in "C:\x", where the separator is at 2.
  const bool root =
      cut == std::string::npos || cut == 0 || (cut == 2 && path[1] == ':');
  if (!root && !FolderExists(path.substr(0, cut)))
    throw EWriteError(ErrorDetail(path, TFileFault::NotFound));
  Folders.insert(path);
}

std::string MemoryFileSystem::FullPath(const std::string& path) {
  Call(TOp::FullPath, path);
  return path;
}

std::string MemoryFileSystem::CreateUniqueFolder(const std::string& parent,
                                                 const std::string& prefix) {
  Call(TOp::MakeFolder, parent);
  if (parent != "." && !FolderExists(parent))
    throw EWriteError(ErrorDetail(parent, TFileFault::NotFound));
  for (;;) {
    // The counter goes up with each try and is not set back here, so a name is not handed out
    // again after its folder is removed.
    const std::string path =
        parent + kPathDelimiter + prefix + std::to_string(++UniqueFolders);
    if (!FolderExists(path) && !Files.count(path)) {
      Folders.insert(path);
      return path;
    }
  }
}

void MemoryFileSystem::RemoveFolder(const std::string& path) {
  Call(TOp::Delete, path);
  // Files that refuse deletion are passed over here, and the check below then throws because of
  // them. Files deleted before that stay deleted.
  for (const std::string& name : ListFiles(path)) {
    try {
      RemoveFile(path + kPathDelimiter + name);
    } catch (const EWriteError&) {
    }
  }
  // A folder that still holds a file, a delete-pending one too, stays, as
  // Windows keeps it.
  for (const auto& file : Files)
    if (file.first.size() > path.size() &&
        file.first.compare(0, path.size(), path) == 0 &&
        (file.first[path.size()] == '/' || file.first[path.size()] == '\\'))
      throw EWriteError(ErrorDetail(path));
  Folders.erase(path);
}

std::vector<std::string> MemoryFileSystem::ListFolders(
    const std::string& folder) {
  Call(TOp::List, folder);
  if (!FolderExists(folder)) throw EFOpenError(folder, TFileFault::NotFound);
  // A set, so a folder with several files in it is named once, and the names come out sorted.
  std::set<std::string> names;
  const auto take = [&](const std::string& p) {
    if (p.size() <= folder.size() + 1 || p.compare(0, folder.size(), folder) ||
        (p[folder.size()] != '/' && p[folder.size()] != '\\'))
      return;
    const std::string rest = p.substr(folder.size() + 1);
    const size_t cut = rest.find_first_of("/\\");
    if (cut != std::string::npos) names.insert(rest.substr(0, cut));
  };
  for (const auto& file : Files) take(file.first);
  // The added separator lets a listed folder count by itself: "/a/b" becomes "/a/b/", which leaves
  // "b/" and gives "b". Without it an empty folder would be missed.
  for (const std::string& f : Folders) take(f + "/");
  return std::vector<std::string>(names.begin(), names.end());
}
