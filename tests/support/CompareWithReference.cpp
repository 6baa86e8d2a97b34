/*
 * Runs the updater and a plain reference implementation on the same input files and tells in text
 * where their results part. Both passes go through Run, which fills a memory file system, calls
 * the pass, turns a project error into a message and a kind, and takes a snapshot of the files
 * whether or not the pass threw. PassDifferences then compares the two results.
 * CompareWithReference gives each pass a file system of its own, so neither sees the other's
 * writes.
 */
#include "tests/support/CompareWithReference.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "platform/Exceptions.h"
#include "tests/support/ReferencePass.h"
#include "updater/messages/Explain.h"

namespace {

// A derived error counts as its base. For other types the name is the compiler's own, fit for
// comparing two results of one build but not for fixed expected text.
std::string KindOf(const Exception& e) {
  return dynamic_cast<const EReadError*>(&e)    ? "read error"
         : dynamic_cast<const EWriteError*>(&e) ? "write error"
         : dynamic_cast<const EFOpenError*>(&e) ? "open error"
                                                : typeid(e).name();
}

// Runs pass on the files of `in`, catching the project's errors.
template <typename Pass>
PassResult Run(MemoryFileSystem& fs, const FileSet& in,
               const PassOptions& options, Pass pass) {
  const UpdatePaths paths;
  fs.Mappable = options.Mappable;
  in.PutInto(fs, paths);
  // The pass fills this through a reference, so progress reported before an error is kept.
  PassResult r;
  try {
    pass(paths, r);
  } catch (const Exception& e) {
    r.Error = WindowText(e);
    r.ErrorKind = KindOf(e);
  }
  r.Files = Snapshot(fs, paths);
  for (TArchive k : kArchives) r.UpdateFilesLeft += fs.Has(paths.Update[k]);
  return r;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

void CompareBytes(const char* name, const std::vector<uint8_t>& got,
                  const std::vector<uint8_t>& want, std::string& out) {
  // Stops at the end of the shorter one: 3 bytes against 5 that begin with the same 3 give a first
  // difference at byte 3.
  const auto diff =
      std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (diff.first == got.end() && diff.second == want.end()) return;
  out += std::string(name) + ": " + std::to_string(got.size()) +
         " bytes, expected " + std::to_string(want.size()) +
         "; the first difference at byte " +
         std::to_string(diff.first - got.begin()) + "\n";
}

}  // namespace

PassResult RunToolPass(MemoryFileSystem& fs, const FileSet& in,
                       const PassOptions& options) {
  return Run(fs, in, options, [&](const UpdatePaths&, PassResult& r) {
    Updater updater(fs);
    updater.BufferSizes = options.Buffers;
    if (options.HistoryFolder) updater.HistoryFolder = *options.HistoryFolder;
    try {
      r.Opened = updater.Open();
      if (r.Opened) {
        updater.Merge([&r](int32_t percent) { r.Progress.push_back(percent); });
        r.Merged = true;
        if (options.Finish) updater.Finish();
      }
    } catch (...) {
      // The updater is local to this lambda, so its history state has to be read before the error
      // leaves and destroys it.
      r.HistoryProblem = bool(updater.HistoryProblem());
      throw;
    }
    r.HistoryProblem = bool(updater.HistoryProblem());
  });
}

PassResult RunReferencePass(MemoryFileSystem& fs, const FileSet& in,
                            const PassOptions& options) {
  return Run(fs, in, options, [&](const UpdatePaths& paths, PassResult& r) {
    r.Opened = true;
    ReferenceRepair(fs, paths);
    ReferenceMerge(fs, paths, &r.Progress);
    r.Merged = true;
    if (!options.Finish) return;
    // A file that cannot be deleted stays, as the tool leaves it.
    for (TArchive k : kArchives) {
      // Caught for each file, so one that cannot be deleted does not keep the rest from being
      // tried.
      try {
        fs.RemoveFile(paths.Update[k]);
      } catch (const EWriteError&) {
      }
    }
  });
}

// Opened, Merged and HistoryProblem are not compared. The tool's message is shown when the kinds
// differ, but a difference in wording alone is not reported.
std::string PassDifferences(const PassResult& tool,
                            const PassResult& reference) {
  std::string out;
  if (tool.ErrorKind != reference.ErrorKind)
    out += "error " + Quoted(tool.ErrorKind) + " (" +
           tool.Error.value_or("none") + "), expected " +
           Quoted(reference.ErrorKind) + "\n";
  if (tool.Progress != reference.Progress) {
    const auto diff =
        std::mismatch(tool.Progress.begin(), tool.Progress.end(),
                      reference.Progress.begin(), reference.Progress.end());
    out += "progress: " + std::to_string(tool.Progress.size()) +
           " reports, expected " + std::to_string(reference.Progress.size()) +
           "; the first difference at report " +
           std::to_string(diff.first - tool.Progress.begin()) + "\n";
  }
  out += FileDifferences(tool.Files, reference.Files);
  if (tool.UpdateFilesLeft != reference.UpdateFilesLeft)
    out += std::to_string(tool.UpdateFilesLeft) + " update files left, " +
           "expected " + std::to_string(reference.UpdateFilesLeft) + "\n";
  return out;
}

std::string FileDifferences(const FileSet& got, const FileSet& want) {
  std::string out;
  for (ArchiveFile f : kArchiveFiles)
    CompareBytes(ArchiveFileName(f.Archive, f.Side), got.Of(f), want.Of(f),
                 out);
  return out;
}

Comparison CompareWithReference(const FileSet& in, const PassOptions& options) {
  Comparison c;
  MemoryFileSystem tool, reference;
  c.Tool = RunToolPass(tool, in, options);
  c.Reference = RunReferencePass(reference, in, options);
  c.Differences = PassDifferences(c.Tool, c.Reference);
  return c;
}
