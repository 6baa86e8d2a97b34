// Windows threads: CreateThread (the release's runtime has no std::thread).
#include <windows.h>

#include "platform/Worker.h"

namespace {

DWORD WINAPI Entry(void* worker) {
  TWorker::Run(static_cast<TWorker*>(worker));
  return 0;
}

}  // namespace

bool TWorker::Start() {
  HANDLE thread = ::CreateThread(nullptr, 0, Entry, this, 0, nullptr);
  if (!thread) return false;  // the job runs in Join
  Thread_ = thread;
  return true;
}

void TWorker::Wait() {
  ::WaitForSingleObject(static_cast<HANDLE>(Thread_), INFINITE);
  ::CloseHandle(static_cast<HANDLE>(Thread_));
  Thread_ = nullptr;
}
