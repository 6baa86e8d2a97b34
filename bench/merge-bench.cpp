// merge-bench: times the merge of a generated update set against a plain
// copy of the same bytes, counts its file-system calls and reports the peak
// resident memory of the process. Leaves the client archives as it found
// them: the merge only appends, so cutting them back restores them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "bench/CountingFileSystem.h"
#include "bench/FloorCopy.h"
#include "bench/PeakMemory.h"
#include "platform/Exceptions.h"
#include "updater/UpdateErrors.h"
#include "updater/Updater.h"

namespace {

const char kUsage[] =
    "usage: merge-bench [--runs N] [--merge-only] DIR\n"
    "DIR holds an update set and a client (make-sample writes one).\n"
    "Runs the merge and the plain-copy floor N times each (default 3),\n"
    "alternating, restoring the client after each; also the floor with a\n"
    "final flush of each archive, and the merge with its flushes skipped.\n"
    "Prints the best times,\n"
    "I/O calls per frame and the peak resident memory after the first\n"
    "merge. --merge-only skips the floor (for the memory of large sets).\n";

using Clock = std::chrono::steady_clock;

struct ClientSizes {
  int64_t Bytes[4];
};

const std::string& ClientPath(const UpdatePaths& p, int k) {
  const std::string* paths[4] = {&p.Animeinfo, &p.Anime, &p.Graphicinfo,
                                 &p.Graphic};
  return *paths[k];
}

ClientSizes SizesOf(const UpdatePaths& p) {
  ClientSizes s;
  for (int k = 0; k < 4; ++k)
    s.Bytes[k] = RealFileSystem().FileSizeByName(ClientPath(p, k));
  return s;
}

void Restore(const UpdatePaths& p, const ClientSizes& s) {
  for (int k = 0; k < 4; ++k) {
    auto file = RealFileSystem().OpenFile(ClientPath(p, k), fmOpenReadWrite);
    file->Truncate(s.Bytes[k]);
  }
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

struct MergeRun {
  double Seconds;
  int64_t Calls, Flushes;
  MergeTotals Totals;
};

MergeRun TimeMerge(const std::string& dir, bool skipFlushes) {
  CountingFileSystem fs(RealFileSystem());
  fs.SkipFlushes = skipFlushes;
  const Clock::time_point start = Clock::now();
  MergeRun run;
  {
    Updater updater(fs, dir);
    if (!updater.Open()) throw EUpdateError("no update set in " + dir);
    updater.Merge([](int32_t) {});
    run.Totals = updater.Totals();
  }  // the files close here, inside the timing
  run.Seconds = Seconds(start);
  run.Calls = fs.Calls;
  run.Flushes = fs.Flushes;
  return run;
}

double TimeFloor(const std::string& dir, const MergeTotals& totals,
                 bool durable, int64_t* calls) {
  CountingFileSystem fs(RealFileSystem());
  const Clock::time_point start = Clock::now();
  FloorCopy(fs, UpdatePaths(dir), totals, durable);
  const double seconds = Seconds(start);
  *calls = fs.Calls;
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  bool mergeOnly = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--merge-only") {
      mergeOnly = true;
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (dir.empty() && arg[0] != '-') {
      dir = arg;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (dir.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  try {
    const UpdatePaths paths(dir);
    const ClientSizes before = SizesOf(paths);
    // The plain floor leaves the copy in the page cache; the durable one
    // ends with a flush of each archive, as the merge must.
    double bestMerge = 1e30, bestFloor[2] = {1e30, 1e30};
    double bestUnflushed = 1e30;
    int64_t floorCalls = 0;
    MergeRun first{};
    int64_t peak = 0;
    for (int r = 0; r < runs; ++r) {
      MergeRun run;
      try {
        run = TimeMerge(dir, false);
      } catch (...) {
        Restore(paths, before);
        throw;
      }
      if (r == 0) {
        first = run;
        peak = PeakResidentBytes();
      }
      Restore(paths, before);
      bestMerge = std::min(bestMerge, run.Seconds);
      if (mergeOnly) continue;
      try {
        bestUnflushed = std::min(bestUnflushed, TimeMerge(dir, true).Seconds);
      } catch (...) {
        Restore(paths, before);
        throw;
      }
      Restore(paths, before);
      for (int durable = 0; durable < 2; ++durable) {
        try {
          bestFloor[durable] =
              std::min(bestFloor[durable],
                       TimeFloor(dir, first.Totals, durable, &floorCalls));
        } catch (...) {
          Restore(paths, before);
          throw;
        }
        Restore(paths, before);
      }
    }

    const MergeTotals& t = first.Totals;
    const double frames = t.Frames > 0 ? double(t.Frames) : 1.0;
    std::printf("frames            %lld (animations %lld, actions %lld)\n",
                (long long)t.Frames, (long long)t.Animations,
                (long long)t.Actions);
    std::printf("appended bytes    %lld\n",
                (long long)(t.AnimeinfoBytes + t.AnimeBytes +
                            t.GraphicinfoBytes + t.GraphicBytes));
    std::printf("merge             %.3f s (best of %d)\n", bestMerge, runs);
    if (!mergeOnly) {
      std::printf("floor             %.3f s (best of %d)\n", bestFloor[0],
                  runs);
      std::printf("ratio             %.2f\n", bestMerge / bestFloor[0]);
      std::printf("durable floor     %.3f s (best of %d)\n", bestFloor[1],
                  runs);
      std::printf("ratio to durable  %.2f\n", bestMerge / bestFloor[1]);
      std::printf("merge, no flushes %.3f s (ratio to floor %.2f)\n",
                  bestUnflushed, bestUnflushed / bestFloor[0]);
      std::printf("floor I/O calls   %lld\n", (long long)floorCalls);
    }
    std::printf("merge I/O calls   %lld (%.3f per frame; %lld flushes)\n",
                (long long)first.Calls, double(first.Calls) / frames,
                (long long)first.Flushes);
    std::printf("peak memory       %.2f MiB\n", double(peak) / (1 << 20));
  } catch (const Exception& e) {
    std::fprintf(stderr, "merge-bench: %s\n", e.Message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "merge-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
