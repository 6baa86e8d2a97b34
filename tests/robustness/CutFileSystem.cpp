/*
 * Calls that can be cut go first through Before, which numbers the changes and throws from the
 * chosen one on; the others go on to Inner, where a change takes effect at once. Beside that,
 * records are kept by path: Durable_ has the bytes of the last flush, Pending_ the places of later
 * writes and truncations in order, and two more hold deletions and new folders still waiting for a
 * folder flush. Restore, called after the run, rebuilds the contents of Inner from these records.
 * It works on Inner directly, since calls through Before throw once Cut is set.
 */
#include "tests/robustness/CutFileSystem.h"

#include <algorithm>
#include <random>

#include "platform/ForwardingStream.h"

namespace {

// Every call first asks the file system whether the power is still on;
// writes, flushes and truncations are changes, remembered for Restore.
class CutStream : public ForwardingStream {
 public:
  CutStream(CutFileSystem& fs, std::string path, std::unique_ptr<TStream> in)
      : ForwardingStream(std::move(in)), Fs_(fs), Path_(std::move(path)) {}
  int64_t Size() override {
    Fs_.Before(false);
    return ForwardingStream::Size();
  }

 protected:
  size_t Read(void* buffer, size_t count) override {
    Fs_.Before(false);
    return ForwardingStream::Read(buffer, count);
  }
  size_t Write(const void* buffer, size_t count) override {
    Fs_.Before(true);
    // Taken before the write, so the record says where the bytes went; n, not count, gives its
    // length, so a short write counts only for what it wrote.
    const int64_t at = Position_;
    const size_t n = ForwardingStream::Write(buffer, count);
    Fs_.Changed(Path_, {false, at, n});
    return n;
  }

 public:
  void Flush() override {
    Fs_.Before(true);
    ForwardingStream::Flush();
    Fs_.Flushed(Path_);
  }
  void Truncate(int64_t size) override {
    Fs_.Before(true);
    ForwardingStream::Truncate(size);
    Fs_.Changed(Path_, {true, size, 0});
  }
  // Copies out of a mapping would pass the cut unseen: the pass reads.
  std::unique_ptr<TFileMapping> Map() override { return nullptr; }

 private:
  CutFileSystem& Fs_;
  std::string Path_;
};

// The folder that holds path, spelled as the tool names it.
std::string ParentOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return ".";
  // A root keeps its separator: "/state" gives "/", and "C:\x" gives "C:\", since "C:" alone would
  // mean the current folder of that drive.
  if (cut == 0 || (cut == 2 && path[1] == ':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

// The separator test keeps "foreign2/a" out of "foreign". A folder is not within itself, so
// Restore compares for equality as well.
bool Within(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() &&
         path.compare(0, folder.size(), folder) == 0 &&
         (path[folder.size()] == '/' || path[folder.size()] == '\\');
}

}  // namespace

void CutFileSystem::Before(bool change) {
  if (!Cut && change && OnChange) OnChange();
  // The change that is cut is counted but not made: with CutAt 2, changes 0 and 1 go through, the
  // next one throws, and Changes stays at 3.
  if (!Cut && change && Changes++ == CutAt) Cut = true;
  if (Cut) throw PowerCut();
}

void CutFileSystem::Opened(const std::string& path) {
  // Only the first opening counts; a later one would pass unflushed bytes off as durable.
  if (!Durable_.count(path)) Durable_[path] = Inner.Get(path);
}

std::unique_ptr<TStream> CutFileSystem::OpenFile(const std::string& path,
                                                 TFileMode mode) {
  // Opening is a change only when it creates the file; a cut here leaves no file behind.
  Before(mode == fmOpenOrCreate && !Inner.Has(path));
  auto in = Inner.OpenFile(path, mode);
  Opened(path);
  return std::make_unique<CutStream>(*this, path, std::move(in));
}

bool CutFileSystem::FolderExists(const std::string& path) {
  Before(false);
  return Inner.FolderExists(path);
}

bool CutFileSystem::FileExists(const std::string& path) {
  Before(false);
  return Inner.FileExists(path);
}

int64_t CutFileSystem::FileSizeByName(const std::string& path) {
  Before(false);
  return Inner.FileSizeByName(path);
}

void CutFileSystem::RemoveFile(const std::string& path) {
  // Noted ahead of Before, so that a deletion stopped by the cut still has its number.
  DeletedAt[path] = Changes;
  Before(true);
  const bool had = Inner.Has(path);
  // The last flushed bytes where they are known, so that a file put back by Restore does not bring
  // unflushed writes with it.
  const Bytes before =
      had ? (Durable_.count(path) ? Durable_[path] : Inner.Get(path)) : Bytes();
  Inner.RemoveFile(path);
  if (had) PendingDeletions_[path] = before;
}

void CutFileSystem::RenameFile(const std::string& from, const std::string& to) {
  Before(true);
  Inner.RenameFile(from, to);
  if (Durable_.count(from)) {
    Durable_[to] = Durable_[from];
    Durable_.erase(from);
  }
  Pending_[to] = Pending_[from];
  Pending_.erase(from);
}

void CutFileSystem::FlushFolder(const std::string& path) {
  Before(true);
  for (auto d = PendingDeletions_.begin(); d != PendingDeletions_.end();) {
    const size_t cut = d->first.find_last_of("/\\");
    const std::string folder =
        cut == std::string::npos ? "." : d->first.substr(0, cut);
    d = folder == path ? PendingDeletions_.erase(d) : std::next(d);
  }
  for (auto f = NewFolders_.begin(); f != NewFolders_.end();)
    f = ParentOf(*f) == path ? NewFolders_.erase(f) : std::next(f);
  Inner.FlushFolder(path);
}

std::string CutFileSystem::FolderIdentity(const std::string& path) {
  Before(false);
  return Inner.FolderIdentity(path);
}

std::vector<std::string> CutFileSystem::ListFiles(const std::string& folder) {
  Before(false);
  return Inner.ListFiles(folder);
}

void CutFileSystem::CreateFolder(const std::string& path) {
  const bool made = !Inner.FolderExists(path);
  Before(made);
  Inner.CreateFolder(path);
  if (made) NewFolders_.insert(path);
}

std::string CutFileSystem::FullPath(const std::string& path) {
  Before(false);
  return Inner.FullPath(path);
}

void CutFileSystem::Restore(TAfter how, uint64_t seed,
                            bool (*garble)(const std::string& path)) {
  std::mt19937_64 random(seed);
  for (auto& [path, durable] : Durable_) {
    if (how == TAfter::Keep) continue;  // the memory files are the disk
    if (!Inner.Has(path)) continue;     // deleted, and gone for good
    const Bytes& now = Inner.Get(path);
    if (how == TAfter::Torn || how == TAfter::Zeroed) {
      // Only a part of the file's last write, when it was at the end.
      size_t size = now.size();
      const std::vector<TPending>& pending = Pending_[path];
      // If the last write put 20 bytes at 80 of a file now 100 long, the size becomes 80 to 99: at
      // least one byte is lost.
      if (!pending.empty() && !pending.back().Truncate &&
          pending.back().Length > 1 &&
          size_t(pending.back().At) + pending.back().Length == size)
        size = size_t(pending.back().At) +
               size_t(random() % pending.back().Length);
      // Zeroed: the new size, but none of the bytes not flushed.
      Bytes disk = how == TAfter::Torn ? now : durable;
      disk.resize(std::min(disk.size(), size));
      disk.resize(size);
      Inner.Put(path, disk);
      continue;
    }
    Bytes disk = durable;
    for (const TPending& p : Pending_[path]) {
      TAfter fate = how;
      // Relies on Drop, Keep and Garble being the first three values of TAfter.
      if (how == TAfter::Mixed) fate = TAfter(random() % 3);
      if (fate == TAfter::Garble && !garble(path)) fate = TAfter::Keep;
      if (fate == TAfter::Drop) continue;
      if (p.Truncate) {
        disk.resize(size_t(p.At));
        continue;
      }
      if (disk.size() < size_t(p.At) + p.Length)
        disk.resize(size_t(p.At) + p.Length);
      // Pending_ holds no bytes, so kept ones come from the file's final content. Where a later
      // truncation removed them, random bytes stand in.
      for (size_t k = 0; k < p.Length; ++k)
        disk[size_t(p.At) + k] =
            fate == TAfter::Garble || p.At + k >= now.size()
                ? uint8_t(random())
                : now[size_t(p.At) + k];
    }
    Inner.Put(path, disk);
  }
  for (const auto& [path, bytes] : PendingDeletions_) {
    const bool back =
        how == TAfter::Drop || (how == TAfter::Mixed && random() % 2 == 0);
    // A file made again under the same name stands; the deleted one does not replace it.
    if (back && !Inner.Has(path)) Inner.Put(path, bytes);
  }
  // Done last, so that files just put back inside a lost folder go with it.
  for (const std::string& folder : NewFolders_) {
    const bool gone =
        how == TAfter::Drop || (how == TAfter::Mixed && random() % 2 == 0);
    if (!gone) continue;
    for (auto f = Inner.Files.begin(); f != Inner.Files.end();)
      f = Within(f->first, folder) ? Inner.Files.erase(f) : std::next(f);
    for (auto f = Inner.Folders.begin(); f != Inner.Folders.end();)
      f = *f == folder || Within(*f, folder) ? Inner.Folders.erase(f)
                                             : std::next(f);
  }
}
