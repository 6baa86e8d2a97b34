#include "updater/archive/Paths.h"

#include "platform/Stream.h"

namespace {

// Where each of the eight paths is kept, by archive.
using Field = std::string UpdatePaths::*;
constexpr Field kUpdate[kArchiveCount] = {&UpdatePaths::Ainfo, &UpdatePaths::A,
                                          &UpdatePaths::Ginfo, &UpdatePaths::G};
constexpr Field kClient[kArchiveCount] = {
    &UpdatePaths::Animeinfo, &UpdatePaths::Anime, &UpdatePaths::Graphicinfo,
    &UpdatePaths::Graphic};

Field FieldOf(ArchiveFile file) {
  return (file.Side == TSide::Update ? kUpdate : kClient)[size_t(file.Archive)];
}

}  // namespace

UpdatePaths::UpdatePaths(const std::string& root) : Root(root) {
  std::string base = root;
  // Accept a root given with a trailing separator of either kind.
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
    base.pop_back();
  const std::string top = base + kPathDelimiter;
  for (ArchiveFile f : kArchiveFiles)
    this->*FieldOf(f) = top + ArchivePath(f.Archive, f.Side, kPathDelimiter);
}

const std::string& UpdatePaths::Of(ArchiveFile file) const {
  return this->*FieldOf(file);
}
