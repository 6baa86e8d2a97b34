// POSIX threads: pthreads directly, which take nothing from the heap.
#include <pthread.h>

#include <cstring>

#include "platform/Worker.h"

namespace {

void* Entry(void* worker) {
  TWorker::Run(static_cast<TWorker*>(worker));
  return nullptr;
}

}  // namespace

bool TWorker::Start() {
  static_assert(sizeof(pthread_t) <= sizeof Thread_);
  pthread_t thread;
  if (::pthread_create(&thread, nullptr, Entry, this) != 0)
    return false;  // the job runs in Join
  std::memcpy(&Thread_, &thread, sizeof thread);
  return true;
}

void TWorker::Wait() {
  pthread_t thread;
  std::memcpy(&thread, &Thread_, sizeof thread);
  ::pthread_join(thread, nullptr);
}
