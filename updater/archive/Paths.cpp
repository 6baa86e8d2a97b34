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

namespace {

// The folder with the separator that joins a name to it; a folder given with
// a trailing separator of either kind keeps one.
std::string Top(std::string base) {
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
    base.pop_back();
  return base + kPathDelimiter;
}

}  // namespace

UpdatePaths::UpdatePaths(const std::string& root) : UpdatePaths(root, root) {}

UpdatePaths::UpdatePaths(const std::string& root, const std::string& setFolder)
    : Root(root), SetFolder(setFolder) {
  for (ArchiveFile f : kArchiveFiles)
    this->*FieldOf(f) = Top(f.Side == TSide::Update ? setFolder : root) +
                        ArchivePath(f.Archive, f.Side, kPathDelimiter);
}

const std::string& UpdatePaths::Of(ArchiveFile file) const {
  return this->*FieldOf(file);
}
