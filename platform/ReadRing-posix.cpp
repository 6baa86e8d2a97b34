// The ring on Linux: io_uring through its system calls (no library), set up
// on the first batch. Where the kernel lacks it or forbids it (an older
// kernel, a sandbox, an emulator), every piece is read with pread.
#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/ReadRing.h"

#if defined(__linux__) && __has_include(<linux/io_uring.h>)
#include <linux/io_uring.h>
#include <sys/syscall.h>
#define GU_HAVE_IO_URING 1
#endif

namespace {

// Reads n bytes at pos whole; false when the file ends first (*error 0) or
// the read fails (*error the system's code).
bool ReadWhole(int fd, uint8_t* to, size_t n, int64_t pos, long* error) {
  *error = 0;
  while (n > 0) {
    const ssize_t got = ::pread(fd, to, n, off_t(pos));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) *error = errno;
      return false;
    }
    to += got;
    pos += got;
    n -= size_t(got);
  }
  return true;
}

}  // namespace

TReadRing::~TReadRing() { TearDown(); }

size_t TReadRing::Read(int fd, const TFileMapping::TPiece* pieces,
                       size_t count) {
  if (State_ == TState::Unset)
    State_ = SetUp() ? TState::Ready : TState::Unavailable;
  Error_ = 0;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min<size_t>(count - done, kEntries);
    const TFileMapping::TPiece* batch = pieces + done;
    for (size_t k = 0; k < n; ++k) Results_[k] = -1;
    if (State_ == TState::Ready && !Submit(fd, batch, n)) {
      TearDown();
      State_ = TState::Unavailable;
    }
    for (size_t k = 0; k < n; ++k) {
      const TFileMapping::TPiece& p = batch[k];
      // A piece the ring read short (or not at all) is finished by pread,
      // which also tells a file that ends early from a passing error.
      const size_t got = Results_[k] > 0 ? size_t(Results_[k]) : 0;
      if (got >= p.Count) continue;
      if (!ReadWhole(fd, static_cast<uint8_t*>(p.Buffer) + got, p.Count - got,
                     p.Position + int64_t(got), &Error_))
        return done + k;
    }
    done += n;
  }
  return count;
}

#ifdef GU_HAVE_IO_URING

namespace {

template <typename T>
T* At(void* base, uint32_t offset) {
  return reinterpret_cast<T*>(static_cast<uint8_t*>(base) + offset);
}

int Enter(int ring, unsigned submit, unsigned wait) {
  return int(::syscall(__NR_io_uring_enter, ring, submit, wait,
                       wait ? IORING_ENTER_GETEVENTS : 0, nullptr, 0));
}

}  // namespace

bool TReadRing::SetUp() {
  io_uring_params p;
  std::memset(&p, 0, sizeof p);
  Ring_ = int(::syscall(__NR_io_uring_setup, kEntries, &p));
  if (Ring_ < 0) {
    Ring_ = -1;
    return false;
  }
  SqRingSize_ = p.sq_off.array + p.sq_entries * sizeof(unsigned);
  CqRingSize_ = p.cq_off.cqes + p.cq_entries * sizeof(io_uring_cqe);
  const bool single = p.features & IORING_FEAT_SINGLE_MMAP;
  if (single) SqRingSize_ = CqRingSize_ = std::max(SqRingSize_, CqRingSize_);
  auto map = [this](size_t size, off_t what) -> void* {
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_POPULATE, Ring_, what);
    return at == MAP_FAILED ? nullptr : at;
  };
  SqRing_ = map(SqRingSize_, IORING_OFF_SQ_RING);
  CqRing_ = single ? SqRing_ : map(CqRingSize_, IORING_OFF_CQ_RING);
  SqesSize_ = p.sq_entries * sizeof(io_uring_sqe);
  Sqes_ = map(SqesSize_, IORING_OFF_SQES);
  if (!SqRing_ || !CqRing_ || !Sqes_ || p.sq_entries < kEntries) {
    TearDown();
    return false;
  }
  SqTail_ = At<unsigned>(SqRing_, p.sq_off.tail);
  SqMask_ = At<unsigned>(SqRing_, p.sq_off.ring_mask);
  SqArray_ = At<unsigned>(SqRing_, p.sq_off.array);
  CqHead_ = At<unsigned>(CqRing_, p.cq_off.head);
  CqTail_ = At<unsigned>(CqRing_, p.cq_off.tail);
  CqMask_ = At<unsigned>(CqRing_, p.cq_off.ring_mask);
  Cqes_ = At<void>(CqRing_, p.cq_off.cqes);
  return true;
}

void TReadRing::TearDown() {
  if (Sqes_) ::munmap(Sqes_, SqesSize_);
  if (CqRing_ && CqRing_ != SqRing_) ::munmap(CqRing_, CqRingSize_);
  if (SqRing_) ::munmap(SqRing_, SqRingSize_);
  // Closing does not wait for reads still in flight; none are here, since
  // Submit returns only once every read it handed over has completed (but
  // for the case it describes at its last return).
  if (Ring_ >= 0) ::close(Ring_);
  Sqes_ = CqRing_ = SqRing_ = nullptr;
  Ring_ = -1;
}

bool TReadRing::Submit(int fd, const TFileMapping::TPiece* pieces, size_t n) {
  io_uring_sqe* sqes = static_cast<io_uring_sqe*>(Sqes_);
  // This thread alone fills the queue: only the kernel moves its head.
  unsigned tail = *SqTail_;
  for (size_t k = 0; k < n; ++k) {
    const unsigned slot = tail & *SqMask_;
    io_uring_sqe& e = sqes[slot];
    std::memset(&e, 0, sizeof e);
    e.opcode = IORING_OP_READ;
    e.fd = fd;
    e.addr = uint64_t(uintptr_t(pieces[k].Buffer));
    e.len = unsigned(pieces[k].Count);
    e.off = uint64_t(pieces[k].Position);
    e.user_data = k;
    SqArray_[slot] = slot;
    ++tail;
  }
  __atomic_store_n(SqTail_, tail, __ATOMIC_RELEASE);

  unsigned submitted = 0, completed = 0;
  bool failed = false;
  while (completed < n) {
    const unsigned toSubmit = failed ? 0 : unsigned(n) - submitted;
    const unsigned toWait = (failed ? submitted : unsigned(n)) - completed;
    if (toWait == 0) break;
    const int r = Enter(Ring_, toSubmit, toWait);
    if (r < 0) {
      // Busy or interrupted: wait again. What was submitted must complete
      // before its buffers are given back.
      if (errno == EINTR || errno == EAGAIN || errno == EBUSY) continue;
      // Nothing more can be submitted: the rest is read one by one.
      if (toSubmit > 0 && !failed) {
        failed = true;
        continue;
      }
      // Waiting failed for another reason. The kernel gives one only for a
      // call it rejects outright (a bad ring or argument), which this code
      // never makes; reads handed over before could then still be in flight.
      return false;
    }
    submitted += unsigned(r);
    unsigned head = *CqHead_;
    const unsigned end = __atomic_load_n(CqTail_, __ATOMIC_ACQUIRE);
    for (; head != end; ++head) {
      const io_uring_cqe& c =
          static_cast<const io_uring_cqe*>(Cqes_)[head & *CqMask_];
      if (c.user_data < n) Results_[c.user_data] = c.res;
      ++completed;
    }
    __atomic_store_n(CqHead_, head, __ATOMIC_RELEASE);
  }
  return !failed;
}

#else

bool TReadRing::SetUp() { return false; }
void TReadRing::TearDown() {}
bool TReadRing::Submit(int, const TFileMapping::TPiece*, size_t) {
  return false;
}

#endif
