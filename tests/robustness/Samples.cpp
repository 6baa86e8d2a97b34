#include "tests/robustness/Samples.h"

#include <algorithm>

namespace {

bool StartsWith(const Bytes& whole, const Bytes& start) {
  return whole.size() >= start.size() &&
         std::equal(start.begin(), start.end(), whole.begin());
}

}  // namespace

std::string Describe(const VerifyReport& report) {
  std::string out;
  for (const VerifyFinding& f : report.Findings) out += f.Message + "\n";
  return out;
}

bool OnlyAppended(const FileSet& before, const FileSet& now) {
  for (TArchive k : kArchives)
    if (!StartsWith(now.Of(k, TSide::Client), before.Of(k, TSide::Client)))
      return false;
  return true;
}

DiskFolder::DiskFolder() : Paths(Dir.Path().u8string()) {
  SampleOptions o;
  o.Frames = 40;
  o.ClientGraphics = 20;
  Files = GeneratedSet(o);
  for (TSide side : kSides)
    for (TArchive k : kArchives)
      WriteBytes(Paths.Of(k, side), Files.Of(k, side));
}

std::vector<const std::string*> DiskFolder::All() const {
  std::vector<const std::string*> paths;
  for (TSide side : kSides)
    for (TArchive k : kArchives) paths.push_back(&Paths.Of(k, side));
  return paths;
}

FileSet DiskFolder::Now() const {
  FileSet now;
  for (TSide side : kSides)
    for (TArchive k : kArchives) {
      const std::string& path = Paths.Of(k, side);
      if (std::filesystem::exists(std::filesystem::u8path(path)))
        now.Of(k, side) = ReadBytes(path);
    }
  return now;
}

bool DiskFolder::Unchanged() const {
  for (TSide side : kSides)
    for (TArchive k : kArchives)
      if (ReadBytes(Paths.Of(k, side)) != Files.Of(k, side)) return false;
  return true;
}
