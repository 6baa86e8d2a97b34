/*
 * Hands one job at a time to the worker through two signals: Posted_ gives Job_ to the loop, Done_
 * gives it back with Error_, so the two threads never touch them at once.
 */
#include "platform/JobThread.h"

TJobThread::~TJobThread() {
  try {
    Wait();
  } catch (...) {
  }
  if (!Worker_) return;
  // Set before the signal, so that the loop it wakes sees the flag and returns instead of running
  // Job_, null by now.
  Quit_ = true;
  Posted_.Give();
  try {
    Worker_->Join();
  } catch (...) {
  }
}

void TJobThread::Start() {
  if (Worker_) return;
  Worker_.emplace([this] { Loop(); });
  // Without a thread the loop runs in Join, where Quit_ ends it at once.
  Threaded_ = Worker_->Started() && Posted_.Ready() && Done_.Ready();
}

void TJobThread::Loop() {
  if (!Posted_.Ready() || !Done_.Ready()) return;
  for (;;) {
    Posted_.Take();
    if (Quit_) return;
    try {
      Job_->Run();
    } catch (...) {
      Error_ = std::current_exception();
    }
    Done_.Give();
  }
}

void TJobThread::Post(TJob& job) {
  Wait();
  Start();
  Job_ = &job;
  if (Threaded_) return Posted_.Give();
  try {
    job.Run();
  } catch (...) {
    Error_ = std::current_exception();
  }
}

void TJobThread::Wait() {
  if (!Job_) return;
  if (Threaded_) Done_.Take();
  Job_ = nullptr;
  if (!Error_) return;
  std::exception_ptr error = Error_;
  Error_ = nullptr;
  std::rethrow_exception(error);
}
