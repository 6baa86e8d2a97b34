#include "updater/Paths.h"

#include "platform/Stream.h"

namespace {

// Where each of the eight paths is kept, by archive.
using Field = std::string UpdatePaths::*;
constexpr Field kUpdate[kArchiveCount] = {&UpdatePaths::Ainfo, &UpdatePaths::A,
                                          &UpdatePaths::Ginfo, &UpdatePaths::G};
constexpr Field kClient[kArchiveCount] = {
    &UpdatePaths::Animeinfo, &UpdatePaths::Anime, &UpdatePaths::Graphicinfo,
    &UpdatePaths::Graphic};

Field FieldOf(TArchive archive, TSide side) {
  return (side == TSide::Update ? kUpdate : kClient)[size_t(archive)];
}

}  // namespace

UpdatePaths::UpdatePaths(const std::string& root) : Root(root) {
  std::string base = root;
  // Accept a root given with a trailing separator of either kind.
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
    base.pop_back();
  const std::string top = base + kPathDelimiter;
  for (TArchive k : kArchives)
    for (TSide side : {TSide::Update, TSide::Client})
      this->*FieldOf(k, side) = top + ArchivePath(k, side, kPathDelimiter);
}

const std::string& UpdatePaths::Of(TArchive archive, TSide side) const {
  return this->*FieldOf(archive, side);
}
