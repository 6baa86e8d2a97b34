// POSIX backend: pread/pwrite at the stream's own position, and an
// exclusive non-blocking flock so that no two openers share a file.
// Only regular files are opened, and no open waits.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // sync_file_range
#endif
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/MappedFile.h"

// Client archives reach 4 GiB; a 32-bit build needs _FILE_OFFSET_BITS=64.
static_assert(sizeof(off_t) == 8, "file offsets must be 64 bits");

const char kPathDelimiter = '/';

namespace {

// Opens path without waiting: a FIFO would block the open until a writer
// came. Only a regular file is kept, and made blocking again; anything else
// raises the open error with its reason.
int OpenRegular(const std::string& path, int access) {
  int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(path, long(errno));
  struct stat st;
  int flags = -1;
  TFileFault fault = TFileFault::None;
  long code = 0;
  if (::fstat(fd, &st) != 0)
    code = errno;
  else if (!S_ISREG(st.st_mode))
    fault = TFileFault::NotRegular;
  else if ((flags = ::fcntl(fd, F_GETFL)) < 0 ||
           ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    code = errno;
  if (fault != TFileFault::None || code != 0) {
    ::close(fd);
    if (code != 0) throw EFOpenError(path, code);
    throw EFOpenError(path, fault);
  }
  return fd;
}

// Puts a folder's entries on the device; throws EWriteError. A file system
// that cannot flush a folder (EINVAL) keeps its entries by other means.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw EWriteError(folder, long(errno));
  const long code = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (code != 0 && code != EINVAL && code != EROFS)
    throw EWriteError(folder, code);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "."
         : slash == 0               ? "/"
                                    : path.substr(0, slash);
}

// The folder's entry for a file just created, made durable: a flush of the
// file alone need not keep its name after a power cut. Best effort.
void SyncFolderOf(const std::string& path) {
  try {
    SyncFolder(FolderOf(path));
  } catch (const EWriteError&) {
  }
}

// Device and inode; with the birth time where the file system keeps one,
// since an inode number freed by a deletion is soon given to a new file.
std::string IdentityOf(const struct stat& st, int fd, const char* path) {
  char text[96];
  int n = std::snprintf(text, sizeof text, "%llx:%llx",
                        static_cast<unsigned long long>(st.st_dev),
                        static_cast<unsigned long long>(st.st_ino));
#ifdef STATX_BTIME
  struct statx sx;
  if (::statx(fd, path, fd >= 0 ? AT_EMPTY_PATH : 0, STATX_BTIME, &sx) == 0 &&
      (sx.stx_mask & STATX_BTIME))
    std::snprintf(text + n, sizeof text - size_t(n), ":%llx.%x",
                  static_cast<unsigned long long>(sx.stx_btime.tv_sec),
                  sx.stx_btime.tv_nsec);
#else
  (void)fd;
  (void)path;
  (void)n;
#endif
  return text;
}

// Creates path, empty, unless it exists.
void CreateIfMissing(const std::string& path) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return;
    throw EFOpenError(path, long(errno));
  }
  ::close(fd);
  SyncFolderOf(path);
}

}  // namespace

TFileStream::TFileStream(const std::string& path, TFileMode mode)
    : FileName_(path), Handle_(-1) {
  if (mode == fmOpenOrCreate) CreateIfMissing(path);
  const bool write = mode == fmOpenReadWrite || mode == fmOpenOrCreate;
  int fd = OpenRegular(path, write ? O_RDWR : O_RDONLY);
  struct stat st;
  TFileFault fault = TFileFault::None;
  long code = 0;
  if (::fstat(fd, &st) != 0)
    code = errno;
  else if (write && !(st.st_mode & 0222))
    fault = TFileFault::ReadOnly;  // as Windows refuses a read-only file
  else if (::flock(fd, (mode == fmOpenReadShared ? LOCK_SH : LOCK_EX) |
                           LOCK_NB) != 0)
    code = errno;  // EWOULDBLOCK: held by another opener
  else if (::fstat(fd, &st) != 0)
    code = errno;
  else if (st.st_nlink == 0)
    // The file lost its last name between our open and our lock: the copy
    // that held it deleted it, an update set already merged.
    fault = TFileFault::NotFound;
  if (fault != TFileFault::None || code != 0) {
    ::close(fd);
    if (code != 0) throw EFOpenError(path, code);
    throw EFOpenError(path, fault);
  }
  Handle_ = fd;
}

TFileStream::~TFileStream() {
  if (Handle_ >= 0) ::close(static_cast<int>(Handle_));
}

int64_t TFileStream::Size() {
  struct stat st;
  if (::fstat(static_cast<int>(Handle_), &st) != 0)
    throw EReadError(FileName_, long(errno));
  return st.st_size;
}

size_t TFileStream::Read(void* buffer, size_t count) {
  ReadError_ = 0;
  if (Position_ < 0) return 0;
  for (;;) {
    ssize_t got = ::pread(static_cast<int>(Handle_), buffer, count, Position_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) ReadError_ = errno;  // EIO: the device failed
      return 0;
    }
    Position_ += got;
    return static_cast<size_t>(got);
  }
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  WriteError_ = 0;
  if (Position_ < 0) return 0;
  const char* p = static_cast<const char*>(buffer);
  size_t stored = 0;
  while (stored < count) {
    ssize_t put = ::pwrite(static_cast<int>(Handle_), p + stored,
                           count - stored, Position_);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put < 0) WriteError_ = errno;  // ENOSPC: the disk is full
      break;
    }
    stored += static_cast<size_t>(put);
    Position_ += put;
  }
  return stored;
}

void TFileStream::Flush() {
  if (::fsync(static_cast<int>(Handle_)) != 0)
    throw EWriteError(FileName_, long(errno));
}

std::unique_ptr<TFileMapping> TFileStream::Map() {
  return TMappedFile::Open(Handle_, FileName_, Size());
}

std::string TFileStream::Identity() {
  struct stat st;
  if (::fstat(static_cast<int>(Handle_), &st) != 0)
    throw EReadError(FileName_, long(errno));
  return IdentityOf(st, static_cast<int>(Handle_), "");
}

void TFileStream::StartWriteBack(int64_t offset, int64_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(static_cast<int>(Handle_), offset, length,
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)offset;
  (void)length;
#endif
}

void TFileStream::Truncate(int64_t size) {
  if (::ftruncate(static_cast<int>(Handle_), size) != 0)
    throw EWriteError(FileName_, long(errno));
}

namespace {

class PosixFileSystem : public TFileSystem {
 public:
  std::unique_ptr<TStream> OpenFile(const std::string& path,
                                    TFileMode mode) override {
    return std::make_unique<TFileStream>(path, mode);
  }
  bool FileExists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  bool IsReadOnly(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      // Missing: not read-only. Anything else the system could not tell.
      const long code = errno;
      if (FileFaultOf(code) == TFileFault::NotFound) return false;
      throw EFOpenError(path, code);
    }
    return !(st.st_mode & 0222) ||
           (::access(path.c_str(), W_OK) != 0 && errno == EROFS);
  }
  int64_t FileSizeByName(const std::string& path) override {
    // Shared read: the size query takes no lock.
    int fd = OpenRegular(path, O_RDONLY);
    struct stat st;
    int rc = ::fstat(fd, &st);
    long code = errno;
    ::close(fd);
    if (rc != 0) throw EFOpenError(path, code);
    return st.st_size;
  }
  // Removing the name leaves an open descriptor readable; the holder's lock
  // stays on the file until it is closed.
  void RemoveFile(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) throw EWriteError(path, long(errno));
  }
  // link and unlink: unlike rename, they never replace a file already
  // there. A file system without hard links (FAT) gets a rename after a
  // check.
  void RenameFile(const std::string& from, const std::string& to) override {
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
    } else {
      const long code = errno;
      struct stat st;
      if (code == EEXIST || ::lstat(to.c_str(), &st) == 0)
        throw EWriteError(to, long(EEXIST));
      if (code != EPERM && code != ENOTSUP && code != EXDEV)
        throw EWriteError(to, code);
      if (::rename(from.c_str(), to.c_str()) != 0)
        throw EWriteError(to, long(errno));
    }
    SyncFolderOf(to);
  }
  void FlushFolder(const std::string& path) override { SyncFolder(path); }
  std::string FolderIdentity(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw EFOpenError(path, long(errno));
    if (!S_ISDIR(st.st_mode)) throw EFOpenError(path, TFileFault::NotRegular);
    return IdentityOf(st, AT_FDCWD, path.c_str());
  }
  std::vector<std::string> ListFiles(const std::string& folder) override {
    return List(folder, false);
  }
  std::vector<std::string> ListFolders(const std::string& folder) override {
    return List(folder, true);
  }
  // The names of the folders in folder, or of everything else.
  static std::vector<std::string> List(const std::string& folder,
                                       bool folders) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) throw EFOpenError(folder, long(errno));
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 &&
          S_ISDIR(st.st_mode) == folders)
        names.push_back(name);
    }
    ::closedir(dir);
    return names;
  }
  bool FolderExists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  std::string TempFolder() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  // mkdtemp: a fresh name, made with mode 0700.
  std::string CreateUniqueFolder(const std::string& parent,
                                 const std::string& prefix) override {
    std::string path = parent + "/" + prefix + "XXXXXX";
    if (!::mkdtemp(&path[0])) throw EWriteError(parent, long(errno));
    return path;
  }
  void RemoveFolder(const std::string& path) override {
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
          ::unlinkat(::dirfd(dir), name.c_str(), 0);
      }
      ::closedir(dir);
    }
    if (::rmdir(path.c_str()) != 0) throw EWriteError(path, long(errno));
  }
  // Private to the user, as the folders of per-user state should be.
  void CreateFolder(const std::string& path) override {
    if (::mkdir(path.c_str(), 0700) == 0) return;
    const long code = errno;
    if (code == EEXIST && FolderExists(path)) return;
    throw EWriteError(path, code);
  }
  std::string FullPath(const std::string& path) override {
    char* full = ::realpath(path.c_str(), nullptr);
    if (!full) throw EFOpenError(path, long(errno));
    std::string out(full);
    std::free(full);
    return out;
  }
  int64_t FreeSpace(const std::string& folder) override {
    struct statvfs st;
    if (::statvfs(folder.c_str(), &st) != 0) return -1;
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
  }
};

}  // namespace

TFileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}
