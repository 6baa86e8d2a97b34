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
  return StartsWith(now.Animeinfo, before.Animeinfo) &&
         StartsWith(now.Anime, before.Anime) &&
         StartsWith(now.Graphicinfo, before.Graphicinfo) &&
         StartsWith(now.Graphic, before.Graphic);
}

bool SameUpdateSet(const FileSet& a, const FileSet& b) {
  return a.Ainfo == b.Ainfo && a.A == b.A && a.Ginfo == b.Ginfo && a.G == b.G;
}

bool SameClient(const FileSet& a, const FileSet& b) {
  return a.Animeinfo == b.Animeinfo && a.Anime == b.Anime &&
         a.Graphicinfo == b.Graphicinfo && a.Graphic == b.Graphic;
}

DiskFolder::DiskFolder() : Paths(Dir.Path().u8string()) {
  SampleOptions o;
  o.Frames = 40;
  o.ClientGraphics = 20;
  Files = GeneratedSet(o);
  for (size_t k = 0; k < 8; ++k) WriteBytes(*All()[k], Of(k));
}

std::vector<const std::string*> DiskFolder::All() const {
  const UpdatePaths& p = Paths;
  return {&p.Ainfo,     &p.A,     &p.Ginfo,       &p.G,
          &p.Animeinfo, &p.Anime, &p.Graphicinfo, &p.Graphic};
}

const Bytes& DiskFolder::Of(size_t k) const {
  const Bytes* b[] = {&Files.Ainfo,       &Files.A,         &Files.Ginfo,
                      &Files.G,           &Files.Animeinfo, &Files.Anime,
                      &Files.Graphicinfo, &Files.Graphic};
  return *b[k];
}

FileSet DiskFolder::Now() const {
  auto get = [](const std::string& path) {
    return std::filesystem::exists(std::filesystem::u8path(path))
               ? ReadBytes(path)
               : Bytes();
  };
  const UpdatePaths& p = Paths;
  return FileSet{get(p.Ainfo),       get(p.A),         get(p.Ginfo),
                 get(p.G),           get(p.Animeinfo), get(p.Anime),
                 get(p.Graphicinfo), get(p.Graphic)};
}

bool DiskFolder::Unchanged() const {
  for (size_t k = 0; k < 8; ++k)
    if (ReadBytes(*All()[k]) != Of(k)) return false;
  return true;
}
