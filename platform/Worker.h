// One job run on a thread of its own, beside the caller: work that the
// caller needs only later (the update set's content sums while the pass
// copies). The release's runtime has no std::thread, so the thread is the
// system's (Worker-posix.cpp, Worker-win32.cpp).
#pragma once

#include <exception>
#include <functional>

class TWorker {
 public:
  // Starts job at once. Where no thread can be started, it runs in Join.
  explicit TWorker(std::function<void()> job);
  // Waits for the job, dropping what it threw.
  ~TWorker();
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;

  // Waits for the job to end; rethrows what it threw. Once only.
  void Join();
  // False when no thread could be started: the job waits for Join.
  bool Started() const { return Started_; }

  // The thread's body (for the backends): runs the job, keeping what it
  // threw.
  static void Run(TWorker* worker);

 private:
  // Backend: starts Run(this) on a new thread (false when none could be
  // started), and waits for it.
  bool Start();
  void Wait();

  std::function<void()> Job_;
  std::exception_ptr Error_;
  void* Thread_ = nullptr;  // the backend's
  bool Started_ = false;
  bool Joined_ = false;
};
