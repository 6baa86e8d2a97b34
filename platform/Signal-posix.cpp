// POSIX: a flag under a mutex, with a condition variable to wait on.
#include <pthread.h>

#include <new>

#include "platform/Signal.h"

namespace {

struct Parts {
  pthread_mutex_t Mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t Given = PTHREAD_COND_INITIALIZER;
  bool Flag = false;
};

Parts* PartsIn(unsigned char* space) {
  // The Parts object was made in raw bytes by placement new, so std::launder is needed to get a
  // valid pointer to it.
  return std::launder(reinterpret_cast<Parts*>(space));
}

}  // namespace

TSignal::TSignal() {
  static_assert(sizeof(Parts) <= sizeof Space_ &&
                alignof(Parts) <= kInPlaceAlign);
  new (Space_) Parts();
  Ready_ = true;
}

TSignal::~TSignal() {
  Parts* p = PartsIn(Space_);
  pthread_cond_destroy(&p->Given);
  pthread_mutex_destroy(&p->Mutex);
  p->~Parts();
}

void TSignal::Give() {
  Parts* p = PartsIn(Space_);
  pthread_mutex_lock(&p->Mutex);
  // Set under the mutex, so it cannot slip in between a waiter's test of Flag and its wait, which
  // would lose the wake-up.
  p->Flag = true;
  pthread_cond_signal(&p->Given);
  pthread_mutex_unlock(&p->Mutex);
}

void TSignal::Take() {
  Parts* p = PartsIn(Space_);
  // The wait gives up the mutex while asleep and may wake without a signal, so Flag is tested
  // again each time. Two Gives before a Take leave one true Flag: the second Take waits.
  pthread_mutex_lock(&p->Mutex);
  while (!p->Flag) pthread_cond_wait(&p->Given, &p->Mutex);
  p->Flag = false;
  pthread_mutex_unlock(&p->Mutex);
}
