// A lock for data that more than one thread may reach. The release's
// runtime has no std::mutex, so it is the system's (Lock-posix.cpp,
// Lock-win32.cpp).
#pragma once

#include "platform/InPlace.h"

class TLock {
 public:
  TLock();
  ~TLock();
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

  void Enter();
  void Leave();

 private:
  // The system's lock, held in place (the backend checks that it fits).
  alignas(kInPlaceAlign) unsigned char Space_[64];
};

// Holds a lock for its scope.
class TLockHold {
 public:
  explicit TLockHold(TLock& lock) : Lock_(lock) { Lock_.Enter(); }
  ~TLockHold() { Lock_.Leave(); }
  TLockHold(const TLockHold&) = delete;
  TLockHold& operator=(const TLockHold&) = delete;

 private:
  TLock& Lock_;
};
