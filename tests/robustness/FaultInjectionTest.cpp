// Every I/O call of a whole run (Open, Merge, Finish) fails in turn, in
// every way it can fail: the client archives end byte-identical, the update
// set stays, an error is raised and no merge is reported. A failure during
// the rollback itself must leave the archives consistent and say so. The
// merge history's own calls are among them: a history that cannot be read
// or written fails no merge, which goes on as it would without one and
// says why the history was given up.
//
// The size query of every client archive is among the calls: a writer
// appends at the size it was told, a rollback cuts back to it, so a size
// the system cannot tell must fail the merge, never stand for 0.
//
// Seeking is not among the calls: a stream's position lives in the stream
// and is passed along with each read or write, so setting it cannot fail.
// Truncation happens only in a rollback, so it is failed together with an
// earlier fault that starts one.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include "platform/Exceptions.h"
#include "tests/robustness/Samples.h"
#include "tests/support/CompareWithReference.h"
#include "tests/support/LargeGraphicSet.h"

namespace {

using TOp = MemoryFileSystem::TOp;

enum class Mode { ThrowOnce, ThrowOnward, ShortHalf, ShortZero };
const char* Name(Mode m) {
  switch (m) {
    case Mode::ThrowOnce:
      return "throws once";
    case Mode::ThrowOnward:
      return "throws from then on";
    case Mode::ShortHalf:
      return "moves half (a partial read is not an error)";
    case Mode::ShortZero:
      return "moves nothing (full disk)";
  }
  return "?";
}

// Where the runs keep their history, in the memory file system.
const char kHistory[] = "/state";

bool Faultable(TOp op) {
  return op == TOp::Open || op == TOp::SizeByName || op == TOp::Size ||
         op == TOp::Read || op == TOp::Write || op == TOp::Flush ||
         op == TOp::Truncate || op == TOp::MakeFolder || op == TOp::FullPath ||
         op == TOp::MapRead;
}

[[noreturn]] void Raise(const MemoryFileSystem::TCall& c) {
  if (c.Op == TOp::Open || c.Op == TOp::SizeByName || c.Op == TOp::FullPath)
    throw EFOpenError(c.Path);
  // A size query as the real streams refuse it: the file and the system's
  // reason (EIO's code here).
  if (c.Op == TOp::Size)
    throw EReadError(ErrorDetail(c.Path, TFileFault::DeviceError, 5));
  if (c.Op == TOp::Read || c.Op == TOp::MapRead) throw EReadError();
  throw EWriteError();
}

// A call of the history's: on its file or folder, or finding the client
// folder's full path, which names the file.
bool OfHistory(const MemoryFileSystem::TCall& c) {
  return c.Path.compare(0, sizeof kHistory - 1, kHistory) == 0 ||
         c.Op == TOp::FullPath;
}

bool IsClientArchive(const UpdatePaths& p, const std::string& path) {
  for (TArchive k : kArchives)
    if (path == p.Client[k]) return true;
  return false;
}

struct Fault {
  size_t At;  // index among the faultable calls of the run
  Mode How;
  // Also fail the first truncate or flush after the injected fault, or
  // every one from then on.
  std::optional<TOp> RollbackFails;
  bool RollbackFailsOnce = false;
};

// Installs the fault; returns a flag set when a rollback call was failed.
std::shared_ptr<bool> Inject(MemoryFileSystem& fs, const Fault& f) {
  auto rollbackFailed = std::make_shared<bool>(false);
  auto seen = std::make_shared<size_t>(0);
  auto faultOp = std::make_shared<std::optional<TOp>>();
  auto rollbackCalls = std::make_shared<size_t>(0);
  fs.Hook = [=](const MemoryFileSystem::TCall& c) -> int64_t {
    if (!Faultable(c.Op)) return -1;
    const size_t n = (*seen)++;
    if (n == f.At) *faultOp = c.Op;
    if (n > f.At && f.RollbackFails == c.Op &&
        (!f.RollbackFailsOnce || (*rollbackCalls)++ == 0)) {
      *rollbackFailed = true;
      Raise(c);
    }
    if (n < f.At || !*faultOp) return -1;
    if (n > f.At && (f.How != Mode::ThrowOnward || c.Op != **faultOp))
      return -1;
    if (f.How == Mode::ShortHalf) return int64_t(c.Count / 2);
    if (f.How == Mode::ShortZero) return 0;
    if (c.Op == TOp::Flush || c.Op == TOp::Truncate) *rollbackFailed = n > f.At;
    Raise(c);
  };
  return rollbackFailed;
}

// The run as the tools make it: Open, Merge and Finish, keeping the history
// in the memory file system.
PassOptions WholeRun(bool mappable) {
  PassOptions o;
  o.Mappable = mappable;
  o.HistoryFolder = kHistory;
  o.Finish = true;
  return o;
}

FileSet ManySmallGraphicsSet() {
  SampleOptions o;
  o.Seed = 11;
  o.Frames = 1500;
  o.ClientGraphics = 300;
  return GeneratedSet(o);
}

// Graphics used again from anywhere back in the set: with mappings, their
// bytes and records are copied out of them.
FileSet FarRepeatsSet() {
  SampleOptions o;
  o.Seed = 12;
  o.Frames = 600;
  o.ClientGraphics = 100;
  o.RepeatFraction = 0.4;
  o.FarRepeat = true;
  return GeneratedSet(o);
}

// The calls of a run without faults, which must merge as the reference
// pass does.
std::vector<MemoryFileSystem::TCall> CallsOfACleanRun(const FileSet& set,
                                                      bool mappable,
                                                      FileSet* result) {
  MemoryFileSystem fs, reference;
  std::vector<MemoryFileSystem::TCall> ops;
  fs.Hook = [&](const MemoryFileSystem::TCall& c) -> int64_t {
    if (Faultable(c.Op)) ops.push_back(c);
    return -1;
  };
  const PassResult run = RunToolPass(fs, set, WholeRun(mappable));
  EXPECT_FALSE(run.Error) << run.Error.value_or("");
  EXPECT_EQ(PassDifferences(
                run, RunReferencePass(reference, set, WholeRun(mappable))),
            "");
  *result = run.Files;
  return ops;
}

std::vector<Mode> ModesOf(TOp op) {
  if (op == TOp::Read || op == TOp::Write)
    return {Mode::ThrowOnce, Mode::ThrowOnward, Mode::ShortHalf,
            Mode::ShortZero};
  return {Mode::ThrowOnce, Mode::ThrowOnward};
}

// mappable: the update files offer mappings, and the bytes of graphics
// used again are copied out of them, each copy a call that can fail.
void FailEveryCall(const FileSet& set, bool mappable) {
  const UpdatePaths p;
  {
    MemoryFileSystem fs;
    set.PutInto(fs, p);
    ASSERT_TRUE(VerifyArchives(fs, p).Clean());
  }
  FileSet cleanResult;
  const std::vector<MemoryFileSystem::TCall> calls =
      CallsOfACleanRun(set, mappable, &cleanResult);
  ASSERT_GT(calls.size(), 20u);
  for (TArchive k : kArchives)
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [&](const MemoryFileSystem::TCall& c) {
                              return c.Op == TOp::Size && c.Path == p.Client[k];
                            }))
        << "the size of " << p.Client[k] << " is never asked";

  // Once the merged archives are flushed the merge stands: what reads them
  // after that (their content at the end, for the history's end line) is
  // the history's business, and fails no merge.
  size_t stood = 0;
  for (size_t i = 0; i < calls.size(); ++i)
    if (IsClientArchive(p, calls[i].Path) &&
        (calls[i].Op == TOp::Write || calls[i].Op == TOp::Flush))
      stood = i + 1;
  const auto readsTheMergeStanding = [&](const MemoryFileSystem::TCall& c,
                                         size_t at) {
    return at >= stood && IsClientArchive(p, c.Path) &&
           (c.Op == TOp::Read || c.Op == TOp::Size);
  };

  std::vector<Fault> faults;
  size_t historyCalls = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    historyCalls += OfHistory(calls[i]);
    for (Mode m : ModesOf(calls[i].Op)) faults.push_back({i, m, std::nullopt});
    for (bool once : {false, true}) {
      faults.push_back({i, Mode::ThrowOnce, TOp::Truncate, once});
      faults.push_back({i, Mode::ThrowOnce, TOp::Flush, once});
    }
  }

  size_t unrestored = 0, withoutHistory = 0;
  for (const Fault& f : faults) {
    const std::string what = std::string("call ") + std::to_string(f.At) + " " +
                             Name(f.How) +
                             (f.RollbackFails == TOp::Truncate ? " +cut fails"
                              : f.RollbackFails                ? " +flush fails"
                                                               : "") +
                             (f.RollbackFailsOnce ? " once" : "");
    MemoryFileSystem fs;
    auto rollbackFailed = Inject(fs, f);
    const PassResult run = RunToolPass(fs, set, WholeRun(mappable));
    fs.Hook = nullptr;
    const std::optional<std::string> error =
        run.Opened ? run.Error : std::string("no update set");
    const bool merged = run.Merged, historyProblem = run.HistoryProblem;
    const FileSet& now = run.Files;

    if (f.How == Mode::ShortHalf && calls[f.At].Op == TOp::Read) {
      // A read may deliver fewer bytes than asked; the rest is read next.
      EXPECT_FALSE(error) << what << ": " << error.value_or("");
      EXPECT_TRUE(SameClient(now, cleanResult)) << what;
      continue;
    }
    if (readsTheMergeStanding(calls[f.At], f.At) && !error) {
      EXPECT_TRUE(merged) << what;
      EXPECT_TRUE(SameClient(now, cleanResult)) << what;
      EXPECT_FALSE(fs.Has(p.UpdateIndex())) << what;
      continue;
    }
    if (OfHistory(calls[f.At]) && !error) {
      // The history given up, the merge went on as without one. (A fault
      // that goes on failing the archives' calls too fails the merge
      // below, as any other.)
      ++withoutHistory;
      EXPECT_TRUE(historyProblem) << what;
      EXPECT_TRUE(merged) << what;
      EXPECT_TRUE(SameClient(now, cleanResult)) << what;
      EXPECT_FALSE(fs.Has(p.UpdateIndex())) << what;
      continue;
    }
    ASSERT_TRUE(error) << what << ": no error raised";
    EXPECT_FALSE(merged) << what;
    // A write that stores less than asked is a write error, whatever else
    // the tool makes of it.
    if (calls[f.At].Op == TOp::Write &&
        (f.How == Mode::ShortHalf || f.How == Mode::ShortZero)) {
      EXPECT_EQ(run.ErrorKind, "write error") << what << ": " << *error;
    }
    EXPECT_TRUE(SameUpdateSet(now, set)) << what;
    // A client archive's size that cannot be told stops the merge before
    // it writes: nothing to restore, whatever else fails.
    if (calls[f.At].Op == TOp::Size && IsClientArchive(p, calls[f.At].Path)) {
      EXPECT_TRUE(SameClient(now, set)) << what << ": " << *error;
    }
    if (SameClient(now, set)) continue;
    // Not restored: only when the rollback itself was failed, and then the
    // message says so and the archives are still consistent.
    ++unrestored;
    EXPECT_TRUE(*rollbackFailed) << what << ": " << *error;
    EXPECT_NE(error->find("无法恢复客户端文件的原状"), std::string::npos)
        << what << ": " << *error;
    EXPECT_TRUE(OnlyAppended(set, now)) << what;
    const VerifyReport report = VerifyArchives(fs, p);
    EXPECT_TRUE(report.Clean()) << what << "\n" << Describe(report);
  }
  std::cout << "fault cases run: " << faults.size() << " over " << calls.size()
            << " I/O calls, " << historyCalls << " of them the history's ("
            << unrestored << " with a failed rollback, left consistent; "
            << withoutHistory << " merged without the history)\n";
  EXPECT_GT(withoutHistory, 0u);
}

class FaultInjection : public testing::TestWithParam<FileSet (*)()> {};

TEST_P(FaultInjection, EveryCallFailingInEveryWayLeavesTheClientAsItWas) {
  FailEveryCall(GetParam()(), false);
}

TEST_P(FaultInjection, SoWithMappedUpdateFiles) {
  FailEveryCall(GetParam()(), true);
}

INSTANTIATE_TEST_SUITE_P(, FaultInjection,
                         testing::Values(&ManySmallGraphicsSet,
                                         &LargeGraphicSet, &FarRepeatsSet));

}  // namespace
