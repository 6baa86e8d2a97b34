// A signal one thread waits on and another gives: once given, one wait
// returns and takes it (an automatic-reset event). The release's runtime has
// no std::condition_variable, so it is the system's (Signal-posix.cpp,
// Signal-win32.cpp).
#pragma once

#include "platform/InPlace.h"

class TSignal {
 public:
  TSignal();
  ~TSignal();
  TSignal(const TSignal&) = delete;
  TSignal& operator=(const TSignal&) = delete;

  // False when the system could not make one: Give and Take then do nothing.
  bool Ready() const { return Ready_; }
  // Gives the signal; one given and not yet taken stays given, once.
  void Give();
  // Waits until the signal is given, and takes it.
  void Take();

 private:
  // The system's objects, held in place (the backend checks that they fit).
  alignas(kInPlaceAlign) unsigned char Space_[160];
  bool Ready_ = false;
};
