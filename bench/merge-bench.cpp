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
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/CountingFileSystem.h"
#include "bench/FloorCopy.h"
#include "bench/PeakMemory.h"
#include "bench/RunProgram.h"
#include "platform/Exceptions.h"
#include "platform/FileMapping.h"
#include "updater/Updater.h"
#include "updater/messages/Explain.h"
#include "updater/messages/UpdateErrors.h"

namespace {

const char kUsage[] =
    "usage: merge-bench [--runs N] [--merge-only [--no-flushes]]\n"
    "                   [--no-mappings] [--windows] [--cold] [--recovery]\n"
    "                   DIR\n"
    "DIR holds an update set and a client (make-sample writes one).\n"
    "Runs the merge and the plain-copy floor N times each (default 3),\n"
    "alternating, restoring the client after each; also the floor with a\n"
    "final flush of each archive, and the merge with its flushes skipped.\n"
    "Prints the median and the range of each time, the read and other\n"
    "I/O calls per frame and the peak private memory of one merge.\n"
    "--merge-only skips the floor (for the memory of large sets);\n"
    "with --no-flushes its merges skip their flushes (for profiling the\n"
    "pass's own work).\n"
    "--no-mappings gives the merge no file mappings: it reads everything.\n"
    "--windows maps each file in at most four windows of 32 MiB, as a\n"
    "32-bit process (the release) does, in any build.\n"
    "--cold drops the system's page cache before every timed run (where\n"
    "the system lets it: /proc/sys/vm/drop_caches, as root).\n"
    "--recovery also times a merge that first recovers from a pass cut\n"
    "halfway (its bytes proven and cut off), paired with a plain merge.\n"
    "Every merge starts from an empty history of its own (a temporary\n"
    "folder), as a new set's merge does: none recovers from the last.\n"
    "Each timed run is a process of its own: the merge this program run\n"
    "again with --one-merge, the floor the program floor-copy beside it.\n"
    "The calls, the memory and the phases are of merges run inside this\n"
    "process.\n";

using Clock = std::chrono::steady_clock;

bool gNoMappings = false;
bool gWindows = false;
bool gNoFlushes = false;
bool gCold = false;
// The merges' history folder, emptied after each run.
std::string gHistory;

// Writes the dirty pages out and drops the page cache; false where the
// system refuses.
bool DropCaches() {
  std::fflush(nullptr);
  if (std::system("sync") != 0) return false;
  FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w");
  if (!f) return false;
  const bool ok = std::fputs("3\n", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

void ColdIfAsked() {
  if (gCold && !DropCaches()) {
    std::fprintf(stderr, "merge-bench: cannot drop the page cache here\n");
    std::exit(1);
  }
}

FourSizes SizesOf(const UpdatePaths& p) {
  FourSizes s;
  for (TArchive k : kArchives)
    s[k] = RealFileSystem().FileSizeByName(p.Client[k]);
  return s;
}

void Restore(const UpdatePaths& p, const FourSizes& s) {
  for (TArchive k : kArchives) {
    auto file = RealFileSystem().OpenFile(p.Client[k], fmOpenReadWrite);
    file->Truncate(s[k]);
  }
  // Else the next run would find this merge waiting for its set's deletion
  // and prove it first.
  for (const std::string& name : RealFileSystem().ListFiles(gHistory))
    RealFileSystem()
        .OpenFile(gHistory + kPathDelimiter + name, fmOpenReadWrite)
        ->Truncate(0);
}

// A pass cut halfway through: the history's end line taken back, and
// every archive cut to halfway between the start and the end sizes.
void CutHalfway(const UpdatePaths& p, const FourSizes& start,
                const FourSizes& appended) {
  for (TArchive k : kArchives) {
    auto file = RealFileSystem().OpenFile(p.Client[k], fmOpenReadWrite);
    file->Truncate(start[k] + appended[k] / 2);
  }
  for (const std::string& name : RealFileSystem().ListFiles(gHistory)) {
    auto file = RealFileSystem().OpenFile(gHistory + kPathDelimiter + name,
                                          fmOpenReadWrite);
    std::string text(size_t(file->Size()), '\0');
    file->ReadBuffer(text.data(), text.size());
    const size_t last = text.rfind('\n', text.size() - 2);
    if (last != std::string::npos) file->Truncate(int64_t(last + 1));
  }
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The wall time of one run of a program, from its start to its end; the
// page cache dropped first when asked.
double TimeProgram(const std::vector<std::string>& args) {
  ColdIfAsked();
  const Clock::time_point start = Clock::now();
  const int code = RunProgram(args);
  const double seconds = Seconds(start);
  if (code != 0)
    throw std::runtime_error(args[0] + " ended with code " +
                             std::to_string(code));
  return seconds;
}

double TimeMergeProgram(const std::string& dir, bool skipFlushes) {
  std::vector<std::string> args = {ProgramBeside("merge-bench"), "--one-merge",
                                   "--history", gHistory};
  if (skipFlushes) args.push_back("--no-flushes");
  if (gNoMappings) args.push_back("--no-mappings");
  if (gWindows) args.push_back("--windows");
  args.push_back(dir);
  return TimeProgram(args);
}

double TimeFloorProgram(const std::string& dir, const MergeTotals& totals,
                        bool durable) {
  std::vector<std::string> args = {ProgramBeside("floor-copy")};
  if (durable) args.push_back("--durable");
  args.push_back(dir);
  for (TArchive k : kArchives)
    args.push_back(std::to_string(totals.Appended[k]));
  return TimeProgram(args);
}

struct MergeRun {
  double Seconds = 0;
  int64_t Calls = 0, Reads = 0, Flushes = 0, MappedCopies = 0,
          MappedBatches = 0, BatchedCopies = 0, AsideReads = 0;
  int64_t PeakPrivate = 0;
  MergeTotals Totals;
  CountingFileSystem::PhaseTimes Phases;
};

// timePhases: reads the clock around every file call, which costs time of
// its own.
MergeRun TimeMerge(const std::string& dir, bool skipFlushes,
                   bool sampleMemory = false, bool timePhases = false) {
  CountingFileSystem fs(RealFileSystem());
  fs.SkipFlushes = skipFlushes;
  fs.NoMappings = gNoMappings;
  fs.TimePhases = timePhases;
  MergeRun run;
  // Private memory has no high-water mark everywhere: it is sampled after
  // each animation, while the pass holds all it will hold.
  int64_t peak = PrivateBytes();
  const Clock::time_point start = Clock::now();
  {
    Updater updater(fs, dir);
    updater.HistoryFolder = gHistory;
    fs.HistoryFolder = updater.HistoryFolder;
    if (!updater.Open()) throw EUpdateError("no update set in " + dir);
    if (sampleMemory)
      updater.Merge([&](int32_t) { peak = std::max(peak, PrivateBytes()); });
    else
      updater.Merge([](int32_t) {});
    run.Totals = updater.Totals();
  }  // the files close here, inside the timing
  run.Seconds = Seconds(start);
  run.Calls = fs.Calls;
  run.Reads = fs.Reads;
  run.Flushes = fs.Flushes;
  run.MappedCopies = fs.MappedCopies;
  run.MappedBatches = fs.MappedBatches;
  run.BatchedCopies = fs.BatchedCopies;
  run.AsideReads = fs.AsideReads;
  run.PeakPrivate = std::max(peak, PeakPrivateBytes());
  run.Phases = fs.Phases;
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Where one merge's time went: the file calls by phase, and the rest, the
// pass's own work between them.
void PrintPhases(const MergeRun& run) {
  const CountingFileSystem::PhaseTimes& p = run.Phases;
  double flushed = 0;
  for (const auto& f : p.Flushes) flushed += f.Seconds;
  const double own = run.Seconds - p.Reading - p.Copying - p.Appending -
                     p.History - p.Other - flushed;
  std::printf("phases of one merge (clock read around every call):\n");
  std::printf("  read calls       %7.1f ms\n", p.Reading * 1e3);
  std::printf("  mapped copies    %7.1f ms\n", p.Copying * 1e3);
  std::printf("  appending        %7.1f ms\n", p.Appending * 1e3);
  std::printf("  flushes          %7.1f ms in %zu:", flushed * 1e3,
              p.Flushes.size());
  for (const auto& f : p.Flushes)
    std::printf(" %s %.1f", f.Name.c_str(), f.Seconds * 1e3);
  std::printf("\n");
  std::printf("  history          %7.1f ms\n", p.History * 1e3);
  std::printf("  other calls      %7.1f ms\n", p.Other * 1e3);
  std::printf("  the pass's own   %7.1f ms (of %.1f ms)\n", own * 1e3,
              run.Seconds * 1e3);
}

void PrintTimes(const char* name, const std::vector<double>& v) {
  std::printf("%-18s %.3f s (%.3f-%.3f)\n", name, Median(v),
              *std::min_element(v.begin(), v.end()),
              *std::max_element(v.begin(), v.end()));
}

// The ratio of the medians, and the spread of the ratios of runs made side
// by side.
void PrintRatio(const char* name, const std::vector<double>& a,
                const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < a.size(); ++i) r.push_back(a[i] / b[i]);
  std::printf("%-18s %.2f   (%.2f-%.2f)\n", name, Median(a) / Median(b),
              *std::min_element(r.begin(), r.end()),
              *std::max_element(r.begin(), r.end()));
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  bool mergeOnly = false, recovery = false, oneMerge = false;
  std::string dir, history;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--no-mappings") {
      gNoMappings = true;
    } else if (arg == "--windows") {
      gWindows = true;
    } else if (arg == "--no-flushes") {
      gNoFlushes = true;
    } else if (arg == "--cold") {
      gCold = true;
    } else if (arg == "--recovery") {
      recovery = true;
    } else if (arg == "--merge-only") {
      mergeOnly = true;
    } else if (arg == "--one-merge") {
      oneMerge = true;
    } else if (arg == "--history" && i + 1 < argc) {
      history = argv[++i];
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
  if (gWindows) {
    MappingLimits().ViewBytes = size_t(32) << 20;
    MappingLimits().Views = 4;
  }

  // A timed merge's own process: the merge alone, the history where the
  // benchmark keeps it, the client left as the merge leaves it.
  if (oneMerge) {
    if (history.empty()) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    try {
      gHistory = history;
      TimeMerge(dir, gNoFlushes);
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "merge-bench: %s\n",
                   ExplainError(e, TLanguage::English).c_str());
      return 1;
    }
  }

  try {
    gHistory = RealFileSystem().CreateUniqueFolder(
        RealFileSystem().TempFolder(), "merge-bench-");
    struct Gone {
      ~Gone() { RealFileSystem().RemoveFolder(gHistory); }
    } gone;
    const UpdatePaths paths(dir);
    const FourSizes before = SizesOf(paths);
    // Runs cut the client back on failure too, so that a failed bench
    // leaves the sample as it was.
    auto guarded = [&](auto&& run) {
      try {
        auto result = run();
        Restore(paths, before);
        return result;
      } catch (...) {
        Restore(paths, before);
        throw;
      }
    };
    // First, untimed: the calls and the memory of one merge.
    const MergeRun first =
        guarded([&] { return TimeMerge(dir, false, /*sampleMemory=*/true); });
    // Then the timed runs, alternating, so that a change in the machine's
    // load touches all of them alike. The plain floor leaves the copy in
    // the page cache; the durable one ends with a flush of each archive, as
    // the merge must.
    std::vector<double> merge, unflushed, floor, durable, recovered;
    for (int r = 0; r < runs; ++r) {
      merge.push_back(guarded(
          [&] { return TimeMergeProgram(dir, mergeOnly && gNoFlushes); }));
      if (recovery) {
        recovered.push_back(guarded([&] {
          TimeMerge(dir, true);
          CutHalfway(paths, before, first.Totals.Appended);
          return TimeMergeProgram(dir, false);
        }));
      }
      if (mergeOnly) continue;
      unflushed.push_back(guarded([&] { return TimeMergeProgram(dir, true); }));
      floor.push_back(
          guarded([&] { return TimeFloorProgram(dir, first.Totals, false); }));
      durable.push_back(
          guarded([&] { return TimeFloorProgram(dir, first.Totals, true); }));
    }

    // Last, once the files are as warm as in the timed runs: the phases.
    const MergeRun phased = guarded([&] {
      return TimeMerge(dir, mergeOnly && gNoFlushes, false,
                       /*timePhases=*/true);
    });

    const MergeTotals& t = first.Totals;
    const double frames = t.Frames > 0 ? double(t.Frames) : 1.0;
    std::printf("frames             %lld (animations %lld, actions %lld)\n",
                (long long)t.Frames, (long long)t.Animations,
                (long long)t.Actions);
    std::printf("appended bytes     %lld\n", (long long)t.Appended.Total());
    std::printf("times of %d runs   median (min-max)\n", runs);
    PrintTimes(gCold ? "merge (cold)" : "merge", merge);
    if (recovery) {
      PrintTimes("recovery, merge", recovered);
      PrintRatio("ratio to merge", recovered, merge);
    }
    if (!mergeOnly) {
      PrintTimes("durable floor", durable);
      PrintRatio("ratio to durable", merge, durable);
      PrintTimes("merge, no flushes", unflushed);
      PrintTimes("floor", floor);
      PrintRatio("ratio to floor", unflushed, floor);
    }
    std::printf("read calls         %lld (%.3f per frame)\n",
                (long long)first.Reads, double(first.Reads) / frames);
    std::printf("all I/O calls      %lld (%.3f per frame; %lld flushes)\n",
                (long long)first.Calls, double(first.Calls) / frames,
                (long long)first.Flushes);
    std::printf("mapped copies      %lld (%lld of them in %lld batches)\n",
                (long long)first.MappedCopies, (long long)first.BatchedCopies,
                (long long)first.MappedBatches);
    std::printf("reads beside pass  %lld (the set's content sums)\n",
                (long long)first.AsideReads);
    PrintPhases(phased);
    std::printf("peak private mem.  %.2f MiB\n",
                double(first.PeakPrivate) / (1 << 20));
    std::printf("peak resident      %.2f MiB (mapped file pages included)\n",
                double(PeakResidentBytes()) / (1 << 20));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "merge-bench: %s\n",
                 ExplainError(e, TLanguage::English).c_str());
    return 1;
  }
  return 0;
}
