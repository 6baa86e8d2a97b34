// The watch on POSIX: the test program's own pwrite, fsync and ftruncate,
// which the file layer linked into it calls before the C library's, each
// passing on to the library's own (found with RTLD_NEXT).
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/robustness/SystemCallWatch.h"

namespace {

std::string IdentityOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::string();
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

bool Seen(TSystemCall call, int fd) {
  return NoteSystemCall(call, IdentityOfFd(fd));
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

std::string IdentityOfPath(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::string();
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

long DeviceErrorCode() { return EIO; }

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t n, off_t at) {
  static const auto real =
      Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (Seen(TSystemCall::Write, fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, n, at);
}

extern "C" int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  if (Seen(TSystemCall::Flush, fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

extern "C" int ftruncate(int fd, off_t size) {
  static const auto real = Real<int (*)(int, off_t)>("ftruncate");
  if (Seen(TSystemCall::Truncate, fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, size);
}

void WatchSystemCalls() { ResetSystemCallWatch(true); }
