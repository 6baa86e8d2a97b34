/*
 * Backs the robustness tests with a sample folder on disk and the checks made on it afterwards.
 * DiskFolder generates a set, keeps it in memory as Files and writes the same bytes under Dir, so
 * Unchanged can compare the disk with what was written. Now reads the folder into a FileSet, which
 * OnlyAppended or SameClient can then compare.
 */
#include "tests/robustness/Samples.h"

#include <algorithm>

#include "tests/support/Utf8Path.h"

namespace {

bool StartsWith(const Bytes& whole, const Bytes& start) {
  // The size test must come first: std::equal reads start.size() bytes of whole.
  return whole.size() >= start.size() &&
         std::equal(start.begin(), start.end(), whole.begin());
}

}  // namespace

std::string Describe(const VerifyReport& report) {
  std::string out;
  // Indexed by the value of Kind, so the texts must keep the enum's order.
  static const char* const kKinds[] = {"torn tail", "outside its data",
                                       "number not its position"};
  for (const VerifyFinding& f : report.Findings)
    out += f.Path + ": record " + std::to_string(f.Record) + ", " +
           kKinds[size_t(f.Kind)] + (f.Repairable ? " (repairable)" : "") +
           "\n";
  return out;
}

bool OnlyAppended(const FileSet& before, const FileSet& now) {
  for (TArchive k : kArchives)
    if (!StartsWith(now.Of({TSide::Client, k}), before.Of({TSide::Client, k})))
      return false;
  return true;
}

// Dir must stay declared before Paths, whose initializer reads its path.
DiskFolder::DiskFolder() : Paths(Utf8Of(Dir.Path())) {
  SampleOptions o;
  o.Frames = 40;
  o.ClientGraphics = 20;
  Files = GeneratedSet(o);
  for (ArchiveFile f : kArchiveFiles) WriteBytes(Paths.Of(f), Files.Of(f));
}

std::vector<const std::string*> DiskFolder::All() const {
  std::vector<const std::string*> paths;
  // These point into Paths, so they must not outlive this DiskFolder.
  for (ArchiveFile f : kArchiveFiles) paths.push_back(&Paths.Of(f));
  return paths;
}

FileSet DiskFolder::Now() const {
  FileSet now;
  for (ArchiveFile f : kArchiveFiles) {
    const std::string& path = Paths.Of(f);
    if (std::filesystem::exists(PathFromUtf8(path)))
      now.Of(f) = ReadBytes(path);
  }
  return now;
}

bool DiskFolder::Unchanged() const {
  for (ArchiveFile f : kArchiveFiles)
    if (ReadBytes(Paths.Of(f)) != Files.Of(f)) return false;
  return true;
}
