/*
 * Keeps a pthread mutex inside the lock's own Space_, built there without the heap and reached by
 * the other calls through MutexIn.
 */
#include <pthread.h>

#include <new>

#include "platform/Lock.h"

namespace {
pthread_mutex_t* MutexIn(unsigned char* space) {
  return std::launder(reinterpret_cast<pthread_mutex_t*>(space));
}
}  // namespace

TLock::TLock() {
  static_assert(sizeof(pthread_mutex_t) <= sizeof Space_ &&
                alignof(pthread_mutex_t) <= kInPlaceAlign);
  new (Space_) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER);
}

TLock::~TLock() { pthread_mutex_destroy(MutexIn(Space_)); }

// The thread that holds the mutex must not enter again.
void TLock::Enter() { pthread_mutex_lock(MutexIn(Space_)); }

void TLock::Leave() { pthread_mutex_unlock(MutexIn(Space_)); }
