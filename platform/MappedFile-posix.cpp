// POSIX views: mmap of the descriptor; a mapped byte the system cannot read
// raises SIGBUS in the reading thread, which the guarded copy turns into a
// failed copy.
#include <errno.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/MappedFile.h"
#include "platform/ReadAt-posix.h"
#include "platform/ReadRing.h"

bool TMappedFile::CreateSection() { return true; }
void TMappedFile::CloseSection() {}

const uint8_t* TMappedFile::MapView(int64_t start, size_t length) {
  void* data = ::mmap(nullptr, length, PROT_READ, MAP_SHARED,
                      static_cast<int>(Handle_), off_t(start));
  if (data == MAP_FAILED) {
    Error_ = errno;
    return nullptr;
  }
  return static_cast<const uint8_t*>(data);
}

void TMappedFile::UnmapView(const uint8_t* data, size_t length) {
  ::munmap(const_cast<uint8_t*>(data), length);
}

// The first touch of each page of a view costs a page fault, about what a
// read call costs (in a virtual machine, more): graphics, scattered over
// the file, are read in batches, one system call for dozens; records, a
// few dozen bytes each, are still copied out of the views.
size_t TMappedFile::ReadThreshold() { return 128; }

size_t TMappedFile::ReadPieces(const TPiece* pieces, size_t count) {
  // One ring for every file the thread reads, set up on first use.
  static thread_local TReadRing ring;
  const size_t whole = ring.Read(static_cast<int>(Handle_), pieces, count);
  Error_ = ring.Error();
  return whole;
}

bool TMappedFile::ReadAt(int64_t pos, void* buffer, size_t n,
                         long* code) const {
  return ReadWholeAt(static_cast<int>(Handle_), buffer, n, pos, code);
}

size_t TMappedFile::Granularity() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? size_t(page) : 4096;
}

namespace {

// The copy in progress on this thread, if any. Set only around memcpy.
struct Guard {
  sigjmp_buf Jump;
  const uint8_t* From;
  const uint8_t* To;
};
thread_local Guard* tGuard = nullptr;
struct sigaction gPrevious;

void OnBusError(int signal, siginfo_t* info, void* context) {
  Guard* guard = tGuard;
  const uint8_t* at = static_cast<const uint8_t*>(info->si_addr);
  if (guard && at >= guard->From && at < guard->To) {
    tGuard = nullptr;
    siglongjmp(guard->Jump, 1);
  }
  // Not a mapped read of ours: behave as before we came.
  if (gPrevious.sa_flags & SA_SIGINFO) {
    gPrevious.sa_sigaction(signal, info, context);
  } else if (gPrevious.sa_handler != SIG_IGN &&
             gPrevious.sa_handler != SIG_DFL) {
    gPrevious.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);  // the faulting access repeats and ends us
  }
}

void InstallHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnBusError;
  // SA_NODEFER: a jump out of the handler leaves SIGBUS unblocked without
  // saving and restoring the signal mask on every copy.
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &gPrevious);
}

}  // namespace

bool GuardedCopy(void* dst, const void* src, size_t n) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandler);
  Guard guard;
  if (sigsetjmp(guard.Jump, 0) != 0) return false;
  guard.From = static_cast<const uint8_t*>(src);
  guard.To = guard.From + n;
  tGuard = &guard;
  // The handler reads the guard: no store may move across the copy.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(dst, src, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  tGuard = nullptr;
  return true;
}
