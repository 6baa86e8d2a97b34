// The job thread runs each posted job beside its poster, one at a time and
// in order, hands back what a job threw exactly once, and never ends while
// a job still runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/JobThread.h"

namespace {

// Appends its number to a list that only one job at a time may touch.
struct Numbered : TJob {
  void Run() override {
    // Read and written apart, so that two jobs at once would be seen.
    const int seen = *Running;
    *Running = seen + 1;
    std::this_thread::yield();
    Order->push_back(Number);
    *Running = *Running - 1;
    if (seen != 0) Overlapped = true;
  }
  int Number = 0;
  int* Running = nullptr;
  std::vector<int>* Order = nullptr;
  bool Overlapped = false;
};

TEST(JobThreadTest, RunsJobsOneAtATimeInTheOrderPosted) {
  std::vector<Numbered> jobs(200);
  std::vector<int> order;
  int running = 0;
  {
    TJobThread thread;
    for (size_t k = 0; k < jobs.size(); ++k) {
      jobs[k].Number = int(k);
      jobs[k].Running = &running;
      jobs[k].Order = &order;
      thread.Post(jobs[k]);
    }
    thread.Wait();
    EXPECT_FALSE(thread.Busy());
  }
  ASSERT_EQ(order.size(), jobs.size());
  for (size_t k = 0; k < jobs.size(); ++k) {
    EXPECT_EQ(order[k], int(k));
    EXPECT_FALSE(jobs[k].Overlapped) << k;
  }
}

// Waits, up to a bound, for the poster to go on: a job run inside Post
// would wait the whole bound and say so.
struct WaitsForPoster : TJob {
  void Run() override {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Go.load()) {
      if (std::chrono::steady_clock::now() > until) return;
      std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Done = true;
  }
  std::atomic<bool> Go{false};
  std::atomic<bool> Done{false};
};

TEST(JobThreadTest, PostReturnsWhileTheJobRuns) {
  TJobThread thread;
  WaitsForPoster job;
  thread.Post(job);
  EXPECT_TRUE(thread.Busy());
  job.Go = true;
  thread.Wait();
  EXPECT_TRUE(job.Done);
}

TEST(JobThreadTest, EndsOnlyOnceTheJobHasEnded) {
  WaitsForPoster job;
  {
    TJobThread thread;
    thread.Post(job);
    job.Go = true;
  }
  EXPECT_TRUE(job.Done);
}

struct Throws : TJob {
  void Run() override {
    ++Runs;
    throw std::runtime_error("refused");
  }
  int Runs = 0;
};

struct Counts : TJob {
  void Run() override { ++Runs; }
  int Runs = 0;
};

TEST(JobThreadTest, WhatAJobThrewComesBackOnce) {
  TJobThread thread;
  Throws failing;
  thread.Post(failing);
  EXPECT_THROW(thread.Wait(), std::runtime_error);
  EXPECT_NO_THROW(thread.Wait());

  // Raised by the next post instead, which then starts nothing.
  Counts next;
  thread.Post(failing);
  EXPECT_THROW(thread.Post(next), std::runtime_error);
  EXPECT_FALSE(thread.Busy());
  EXPECT_EQ(next.Runs, 0);
  thread.Post(next);
  thread.Wait();
  EXPECT_EQ(next.Runs, 1);
  EXPECT_EQ(failing.Runs, 2);
}

TEST(JobThreadTest, AThreadWithNothingPostedEndsAtOnce) {
  TJobThread thread;
  EXPECT_FALSE(thread.Busy());
  EXPECT_NO_THROW(thread.Wait());
}

}  // namespace
