// POSIX threads: pthreads directly, which take nothing from the heap.
#include <pthread.h>

#include <cstdint>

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
  *reinterpret_cast<pthread_t*>(&Thread_) = thread;
  return true;
}

void TWorker::Wait() {
  ::pthread_join(*reinterpret_cast<pthread_t*>(&Thread_), nullptr);
}
