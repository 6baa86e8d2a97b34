// The ring on Linux: io_uring through liburing where the build found the
// library, set up on the first batch. Without the library, or where the
// kernel lacks io_uring or forbids it (an older kernel, a sandbox, an
// emulator), every piece is read with pread.
#include <errno.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "platform/ReadAt-posix.h"
#include "platform/ReadRing.h"

#ifdef GU_HAVE_LIBURING
#include <liburing.h>
#endif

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
      if (!ReadWholeAt(fd, static_cast<uint8_t*>(p.Buffer) + got, p.Count - got,
                       p.Position + int64_t(got), &Error_))
        return done + k;
    }
    done += n;
  }
  return count;
}

#ifdef GU_HAVE_LIBURING

namespace {

io_uring* RingIn(unsigned char* space) {
  return std::launder(reinterpret_cast<io_uring*>(space));
}

}  // namespace

bool TReadRing::SetUp() {
  static_assert(sizeof(io_uring) <= sizeof Ring_ &&
                alignof(io_uring) <= kInPlaceAlign);
  io_uring* ring = new (Ring_) io_uring{};
  if (io_uring_queue_init(kEntries, ring, 0) < 0) return false;
  RingOpen_ = true;
  // A batch is queued whole before it is submitted.
  if (ring->sq.ring_entries < kEntries) {
    TearDown();
    return false;
  }
  return true;
}

void TReadRing::TearDown() {
  if (!RingOpen_) return;
  // Closing the ring does not wait for reads in flight; none are, since
  // Submit returns only once every read it handed over has completed,
  // unless waiting itself fails (see there).
  io_uring_queue_exit(RingIn(Ring_));
  RingOpen_ = false;
}

bool TReadRing::Submit(int fd, const TFileMapping::TPiece* pieces, size_t n) {
  io_uring* ring = RingIn(Ring_);
  // Every batch leaves the queue empty, so a batch of at most kEntries
  // always finds room; should it not, the rest is read one by one.
  unsigned queued = 0;
  for (; queued < n; ++queued) {
    io_uring_sqe* e = io_uring_get_sqe(ring);
    if (!e) break;
    const TFileMapping::TPiece& p = pieces[queued];
    io_uring_prep_read(e, fd, p.Buffer, unsigned(p.Count),
                       uint64_t(p.Position));
    io_uring_sqe_set_data64(e, queued);
  }

  // The kernel out of requests (EAGAIN) or completions (EBUSY) with none
  // of ours in flight to free them: tries again a few times, then leaves
  // the rest to pread.
  constexpr int kRetries = 8;
  int retries = 0;
  unsigned submitted = 0, completed = 0;
  bool failed = false;
  for (;;) {
    const bool submitting = !failed && submitted < queued;
    const unsigned target = submitting ? queued : submitted;
    if (completed == target) break;
    io_uring_cqe* cqe = nullptr;
    int r;
    if (submitting) {
      // Hands over what is queued and waits for all of it at once; the
      // kernel does not wait when it takes only part.
      r = io_uring_submit_and_wait(ring, queued - completed);
      if (r > 0) {
        submitted += unsigned(r);
        retries = 0;
      } else if (r == 0 || r == -EAGAIN || r == -EBUSY) {
        if (completed < submitted) {
          // Ours in flight hold what the kernel lacks: wait for one.
          r = io_uring_wait_cqe_nr(ring, &cqe, 1);
          if (r < 0 && r != -EINTR && r != -EAGAIN && r != -EBUSY)
            failed = true;
        } else if (++retries <= kRetries) {
          ::sched_yield();
        } else {
          failed = true;
        }
      } else if (r != -EINTR) {
        // Nothing more can be submitted: what was must still complete
        // before its buffers are given back; pread reads the rest.
        failed = true;
      }
    } else {
      r = io_uring_wait_cqe_nr(ring, &cqe, target - completed);
      // Waiting fails otherwise only for a call the kernel rejects outright
      // (a bad ring or argument), which this code never makes; reads
      // handed over before could then still be in flight.
      if (r < 0 && r != -EINTR && r != -EAGAIN && r != -EBUSY) return false;
    }
    unsigned head, seen = 0;
    io_uring_for_each_cqe(ring, head, cqe) {
      const uint64_t k = io_uring_cqe_get_data64(cqe);
      if (k < n) Results_[k] = cqe->res;
      ++seen;
    }
    io_uring_cq_advance(ring, seen);
    completed += seen;
  }
  // Queued reads never handed over would go with the next batch: the
  // ring is then given up.
  return !failed;
}

#else

bool TReadRing::SetUp() { return false; }
void TReadRing::TearDown() {}
bool TReadRing::Submit(int, const TFileMapping::TPiece*, size_t) {
  return false;
}

#endif
