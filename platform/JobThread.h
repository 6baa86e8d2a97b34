// A thread of its own that runs one job at a time beside the caller, for
// work the caller can hand off and wait for later (the merge's appends to
// the graphic data, while it reads the next bytes). The caller posts a job
// and goes on; the next post, or Wait, first waits for that job to end and
// rethrows what it threw. The thread starts at the first post; where none
// can be started, each job runs in Post itself. Nothing is taken from the
// heap once the thread runs.
#pragma once

#include <exception>
#include <optional>

#include "platform/Signal.h"
#include "platform/Worker.h"

// A job, kept by its poster until the thread is done with it.
class TJob {
 public:
  virtual void Run() = 0;

 protected:
  ~TJob() = default;
};

class TJobThread {
 public:
  TJobThread() = default;
  // Waits for the job posted, dropping what it threw, and ends the thread.
  ~TJobThread();
  TJobThread(const TJobThread&) = delete;
  TJobThread& operator=(const TJobThread&) = delete;

  // Waits for the job posted before (see Wait), then starts job on the
  // thread; job must stay alive until it has ended.
  void Post(TJob& job);
  // Waits for the job posted to end; rethrows what it threw, once. Nothing
  // when none is posted.
  void Wait();
  // True while a job is posted and not yet waited for.
  bool Busy() const { return Job_ != nullptr; }

 private:
  void Loop();
  void Start();

  TSignal Posted_, Done_;
  TJob* Job_ = nullptr;  // posted, not yet waited for
  std::exception_ptr Error_;
  bool Quit_ = false;
  bool Threaded_ = false;
  std::optional<TWorker> Worker_;
};
