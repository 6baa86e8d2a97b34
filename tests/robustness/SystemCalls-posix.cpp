// The watch on POSIX: the test program's own pwrite, fsync and ftruncate,
// which the file layer linked into it calls before the C library's, each
// passing on to the library's own (found with RTLD_NEXT).
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <utility>
#include <vector>

#include "tests/robustness/SystemCalls.h"

namespace {

struct Watch {
  std::mutex Lock;
  bool On = false;
  std::map<std::string, FileCalls> Calls;  // by identity
  // Calls to fail, each once: the file's identity and the call.
  std::vector<std::pair<std::string, TSystemCall>> Failing;
};

Watch& TheWatch() {
  static Watch w;
  return w;
}

std::string IdentityOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return std::string();
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::string IdentityOfPath(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::string();
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Notes the call; true when it is to fail.
bool Seen(TSystemCall call, int fd) {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.Lock);
  if (!w.On) return false;
  const std::string id = IdentityOfFd(fd);
  for (auto f = w.Failing.begin(); f != w.Failing.end(); ++f)
    if (f->first == id && f->second == call) {
      w.Failing.erase(f);
      return true;
    }
  FileCalls& c = w.Calls[id];
  switch (call) {
    case TSystemCall::Write:
      ++c.Writes;
      c.Unflushed = true;
      break;
    case TSystemCall::Flush:
      ++c.Flushes;
      c.Unflushed = false;
      break;
    case TSystemCall::Truncate:
      ++c.Truncates;
      c.Unflushed = true;
      break;
  }
  return false;
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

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

void WatchSystemCalls() {
  Watch& w = TheWatch();
  std::lock_guard<std::mutex> hold(w.Lock);
  w.On = true;
  w.Calls.clear();
  w.Failing.clear();
}

FileCalls CallsTo(const std::string& path) {
  Watch& w = TheWatch();
  const std::string id = IdentityOfPath(path);
  std::lock_guard<std::mutex> hold(w.Lock);
  return w.Calls[id];
}

long FailNext(TSystemCall call, const std::string& path) {
  Watch& w = TheWatch();
  const std::string id = IdentityOfPath(path);
  std::lock_guard<std::mutex> hold(w.Lock);
  w.Failing.emplace_back(id, call);
  return EIO;
}
