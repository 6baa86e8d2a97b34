/*
 * Runs a job on its own thread, or inside Join when none started, and rethrows its exception from
 * Join.
 */
#include "platform/Worker.h"

TWorker::TWorker(std::function<void()> job) : Job_(std::move(job)) {
  Started_ = Start();
}

TWorker::~TWorker() {
  try {
    Join();
  } catch (...) {
  }
}

void TWorker::Run(TWorker* worker) {
  try {
    worker->Job_();
  } catch (...) {
    worker->Error_ = std::current_exception();
  }
}

void TWorker::Join() {
  if (Joined_) return;
  // Set before the rethrow, so the destructor's Join does not wait again.
  Joined_ = true;
  if (Started_)
    Wait();
  else
    Run(this);
  if (Error_) std::rethrow_exception(Error_);
}
