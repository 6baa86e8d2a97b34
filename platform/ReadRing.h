// Reads at scattered places of one file, many with one system call where
// the system offers it (Linux's io_uring), else one read call each. For
// bytes that a pass reads here and there out of a large file: each page
// of a mapping costs a fault the first time it is touched, and a read call
// per piece costs a system call, where a batch costs one for them all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/FileMapping.h"
#include "platform/InPlace.h"

class TReadRing {
 public:
  // oneByOne: never sets up the ring (for tests of the other path).
  explicit TReadRing(bool oneByOne = false)
      : State_(oneByOne ? TState::Unavailable : TState::Unset) {}
  TReadRing(const TReadRing&) = delete;
  TReadRing& operator=(const TReadRing&) = delete;
  ~TReadRing();

  // Reads every piece whole from the open file fd. Returns count, or the
  // index of the first piece that could not be read whole (the file ends
  // before its end, or the system reports an error).
  size_t Read(int fd, const TFileMapping::TPiece* pieces, size_t count);
  // Why that piece could not be read: the system's code (errno), 0 when
  // the file ended first.
  long Error() const { return Error_; }

  // Whether the batches went through the ring (false before the first, and
  // when it could not be set up: the reads then go one by one).
  bool Batched() const { return State_ == TState::Ready; }

 private:
  enum class TState { Unset, Ready, Unavailable };

  bool SetUp();
  void TearDown();
  // Submits pieces[0..n) (n at most the ring's size) and waits for all of
  // them; stores each one's result in Results_. False if the ring failed:
  // the pieces without a result are then read one by one.
  bool Submit(int fd, const TFileMapping::TPiece* pieces, size_t n);

  static constexpr unsigned kEntries = 64;

  TState State_ = TState::Unset;
  long Error_ = 0;
  // liburing's ring (its struct io_uring), held in place so that setting
  // it up allocates nothing, and its header kept out of this one (the
  // backend checks that it fits). Unused where the build has no liburing.
  [[maybe_unused]] alignas(kInPlaceAlign) unsigned char Ring_[256];
  [[maybe_unused]] bool RingOpen_ = false;
  int64_t Results_[kEntries];
};
