// Win32 backend: W functions (any path, any system locale), no read or
// write sharing so no other opener can use a file while the tool holds it,
// and reads and writes at the stream's own offset.
#include <windows.h>

#include <memory>

#include "platform/Exceptions.h"
#include "platform/FileStream.h"
#include "platform/MappedFile.h"
#include "platform/Utf.h"

const char kPathDelimiter = '\\';

namespace {
HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
// One ReadFile/WriteFile call moves at most this much.
const DWORD kMaxChunk = 1u << 30;

// The volume's serial number and the file's index on it: what Windows
// itself tells files apart by. Empty when the file system gives neither;
// false, with the system's code in *code, when the query failed otherwise.
bool IdentityOf(HANDLE h, std::string* out, long* code) {
  out->clear();
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) {
    const DWORD error = ::GetLastError();
    // A file system without the query (some network redirectors).
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED)
      return true;
    *code = long(error);
    return false;
  }
  if (info.dwVolumeSerialNumber == 0 && info.nFileIndexHigh == 0 &&
      info.nFileIndexLow == 0)
    return true;
  // By hand: the runtime's formatting functions are not on the release's
  // list of imports.
  std::string text;
  auto hex = [&text](DWORD v) {
    for (int shift = 28; shift >= 0; shift -= 4)
      text += "0123456789abcdef"[(v >> shift) & 15];
  };
  hex(info.dwVolumeSerialNumber);
  text += ':';
  hex(info.nFileIndexHigh);
  hex(info.nFileIndexLow);
  *out = text;
  return true;
}

// A folder opened for its identity or a flush: backup semantics is what
// lets CreateFileW open a folder at all.
HANDLE OpenFolder(const std::string& path, DWORD access) {
  return ::CreateFileW(Utf8ToWide(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                       nullptr);
}
}  // namespace

TFileStream::TFileStream(const std::string& path, TFileMode mode)
    : FileName_(path),
      Handle_(reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE)) {
  const std::wstring wide = Utf8ToWide(path);
  const bool write = mode == fmOpenReadWrite || mode == fmOpenOrCreate;
  DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
  // Windows refuses to write a read-only file; say so the same way where the
  // file system would let a privileged user through.
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (write && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY))
    throw EFOpenError(path, TFileFault::ReadOnly);
  // A file held for reading may be deleted, so that the tool can delete the
  // update set before releasing it (DeleteFileW then leaves it
  // delete-pending, unopenable, until the last handle closes). Every other
  // reader and writer is still refused.
  const DWORD share =
      mode == fmOpenRead ? FILE_SHARE_DELETE
      : mode == fmOpenReadShared
          ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
          : 0;
  const DWORD disposition =
      mode == fmOpenOrCreate ? OPEN_ALWAYS : OPEN_EXISTING;
  HANDLE h = ::CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A folder is refused as "access denied"; say what it is.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw EFOpenError(path, TFileFault::NotRegular);
    throw EFOpenError(path, long(::GetLastError()));
  }
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    throw EFOpenError(path, TFileFault::NotRegular);
  }
  Handle_ = reinterpret_cast<intptr_t>(h);
}

TFileStream::~TFileStream() {
  if (AsHandle(Handle_) != INVALID_HANDLE_VALUE)
    ::CloseHandle(AsHandle(Handle_));
}

int64_t TFileStream::Size() {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(AsHandle(Handle_), &size))
    throw EReadError(FileName_, long(::GetLastError()));
  return size.QuadPart;
}

size_t TFileStream::Read(void* buffer, size_t count) {
  ReadError_ = 0;
  if (Position_ < 0) return 0;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(Position_);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(Position_) >> 32);
  DWORD got = 0;
  DWORD ask = count > kMaxChunk ? kMaxChunk : static_cast<DWORD>(count);
  if (!::ReadFile(AsHandle(Handle_), buffer, ask, &got, &at)) {
    // A read at an offset past the end fails with ERROR_HANDLE_EOF: the
    // end of the file, no error.
    const DWORD code = ::GetLastError();
    if (code != ERROR_HANDLE_EOF) ReadError_ = long(code);
    return 0;
  }
  Position_ += got;
  return got;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  WriteError_ = 0;
  if (Position_ < 0) return 0;
  const char* p = static_cast<const char*>(buffer);
  size_t stored = 0;
  while (stored < count) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(Position_);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(Position_) >> 32);
    size_t left = count - stored;
    DWORD ask = left > kMaxChunk ? kMaxChunk : static_cast<DWORD>(left);
    DWORD put = 0;
    if (!::WriteFile(AsHandle(Handle_), p + stored, ask, &put, &at)) {
      WriteError_ = long(::GetLastError());  // ERROR_DISK_FULL, ...
      break;
    }
    if (put == 0) break;
    stored += put;
    Position_ += put;
  }
  return stored;
}

void TFileStream::Flush() {
  if (!::FlushFileBuffers(AsHandle(Handle_)))
    throw EWriteError(FileName_, long(::GetLastError()));
}

std::unique_ptr<TFileMapping> TFileStream::Map() {
  return TMappedFile::Open(Handle_, FileName_, Size());
}

std::string TFileStream::Identity() {
  std::string identity;
  long code = 0;
  if (!IdentityOf(AsHandle(Handle_), &identity, &code))
    throw EReadError(FileName_, code);
  return identity;
}

// Windows has no call that starts the write-back of a range without waiting
// for it.
void TFileStream::StartWriteBack(int64_t, int64_t) {}

void TFileStream::Truncate(int64_t size) {
  // The end of file moves to the handle's own file pointer (reads and writes
  // carry their offsets, so nothing else uses it): calls Windows XP has.
  LARGE_INTEGER at;
  at.QuadPart = size;
  if (!::SetFilePointerEx(AsHandle(Handle_), at, nullptr, FILE_BEGIN) ||
      !::SetEndOfFile(AsHandle(Handle_)))
    throw EWriteError(FileName_, long(::GetLastError()));
}

namespace {

class Win32FileSystem : public TFileSystem {
 public:
  std::unique_ptr<TStream> OpenFile(const std::string& path,
                                    TFileMode mode) override {
    return std::make_unique<TFileStream>(path, mode);
  }
  bool FileExists(const std::string& path) override {
    DWORD attr = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    return attr != INVALID_FILE_ATTRIBUTES &&
           !(attr & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool IsReadOnly(const std::string& path) override {
    const DWORD attr = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    if (attr == INVALID_FILE_ATTRIBUTES) {
      // Missing: not read-only. Anything else the system could not tell.
      const long code = long(::GetLastError());
      if (FileFaultOf(code) == TFileFault::NotFound) return false;
      throw EFOpenError(path, code);
    }
    return attr & FILE_ATTRIBUTE_READONLY;
  }
  int64_t FileSizeByName(const std::string& path) override {
    HANDLE h = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
      throw EFOpenError(path, long(::GetLastError()));
    LARGE_INTEGER size;
    if (::GetFileType(h) != FILE_TYPE_DISK) {
      ::CloseHandle(h);
      throw EFOpenError(path, TFileFault::NotRegular);
    }
    BOOL ok = ::GetFileSizeEx(h, &size);
    const long code = long(::GetLastError());
    ::CloseHandle(h);
    if (!ok) throw EFOpenError(path, code);
    return size.QuadPart;
  }
  void RemoveFile(const std::string& path) override {
    if (!::DeleteFileW(Utf8ToWide(path).c_str()))
      throw EWriteError(path, long(::GetLastError()));
  }
  // Without MOVEFILE_REPLACE_EXISTING: a file already there stays.
  void RenameFile(const std::string& from, const std::string& to) override {
    if (!::MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(),
                       MOVEFILE_WRITE_THROUGH))
      throw EWriteError(to, long(::GetLastError()));
  }
  // NTFS writes a folder's changes through its journal; a flush of the
  // folder's handle asks for them now. Windows documents no stronger call,
  // and a folder that cannot be opened for it is left to the journal.
  void FlushFolder(const std::string& path) override {
    HANDLE h = OpenFolder(path, GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) return;
    ::FlushFileBuffers(h);
    ::CloseHandle(h);
  }
  std::string FolderIdentity(const std::string& path) override {
    HANDLE h = OpenFolder(path, FILE_READ_ATTRIBUTES);
    if (h == INVALID_HANDLE_VALUE)
      throw EFOpenError(path, long(::GetLastError()));
    std::string identity;
    long code = 0;
    const bool ok = IdentityOf(h, &identity, &code);
    ::CloseHandle(h);
    if (!ok) throw EFOpenError(path, code);
    return identity;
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
    std::wstring pattern = Utf8ToWide(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
      pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE h = ::FindFirstFileW(pattern.c_str(), &found);
    std::vector<std::string> names;
    if (h == INVALID_HANDLE_VALUE) {
      const long code = long(::GetLastError());
      if (code == ERROR_FILE_NOT_FOUND) return names;  // an empty drive root
      throw EFOpenError(folder, code);
    }
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (bool(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == folders)
        names.push_back(WideToUtf8(name));
    } while (::FindNextFileW(h, &found));
    ::FindClose(h);
    return names;
  }
  bool FolderExists(const std::string& path) override {
    DWORD attr = ::GetFileAttributesW(Utf8ToWide(path).c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
  }
  std::string TempFolder() override {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
    std::wstring folder = n > 0 && n <= MAX_PATH ? std::wstring(buffer, n)
                                                 : std::wstring(L"C:\\");
    while (folder.size() > 3 &&
           (folder.back() == L'\\' || folder.back() == L'/'))
      folder.pop_back();
    return WideToUtf8(folder);
  }
  // A name from the process, the clock and a count, tried until one is
  // new: CreateDirectoryW refuses a name that is there.
  std::string CreateUniqueFolder(const std::string& parent,
                                 const std::string& prefix) override {
    static DWORD count = 0;
    const DWORD seed = ::GetCurrentProcessId() ^ (::GetTickCount() << 12);
    for (int attempt = 0; attempt < 1000; ++attempt) {
      DWORD v = seed + ++count * 2654435761u;
      std::string name = prefix;
      for (int k = 0; k < 8; ++k, v >>= 4) name += "0123456789abcdef"[v & 15];
      std::string path = parent;
      if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
      path += name;
      if (::CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr)) return path;
      const long code = long(::GetLastError());
      if (code != ERROR_ALREADY_EXISTS) throw EWriteError(parent, code);
    }
    throw EWriteError(parent, long(ERROR_ALREADY_EXISTS));
  }
  void RemoveFolder(const std::string& path) override {
    std::vector<std::string> names;
    try {
      names = ListFiles(path);
    } catch (const EFOpenError&) {
    }
    for (const std::string& name : names)
      ::DeleteFileW(Utf8ToWide(path + "\\" + name).c_str());
    if (!::RemoveDirectoryW(Utf8ToWide(path).c_str()))
      throw EWriteError(path, long(::GetLastError()));
  }
  void CreateFolder(const std::string& path) override {
    if (::CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr)) return;
    const long code = long(::GetLastError());
    if (code == ERROR_ALREADY_EXISTS && FolderExists(path)) return;
    throw EWriteError(path, code);
  }
  std::string FullPath(const std::string& path) override {
    const std::wstring wide = Utf8ToWide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = ::GetFullPathNameW(wide.c_str(), DWORD(full.size()),
                                         &full[0], nullptr);
      if (n == 0) throw EFOpenError(path, long(::GetLastError()));
      if (n < full.size()) {
        full.resize(n);
        break;
      }
      full.resize(n);  // n counts the terminating null
    }
    return WideToUtf8(full);
  }
  int64_t FreeSpace(const std::string& folder) override {
    ULARGE_INTEGER free;
    if (!::GetDiskFreeSpaceExW(Utf8ToWide(folder).c_str(), &free, nullptr,
                               nullptr))
      return -1;
    return int64_t(free.QuadPart);
  }
};

}  // namespace

TFileSystem& RealFileSystem() {
  static Win32FileSystem fs;
  return fs;
}
