// The fixed file names of the update set and the client archives, joined to
// the folder the tool works in (".", the current folder, by default).
#pragma once

#include <string>

#include "updater/archive/Archives.h"

struct UpdatePaths {
  explicit UpdatePaths(const std::string& root = ".");

  // The path of one of the eight files.
  const std::string& Of(ArchiveFile file) const;
  const std::string& Update(TArchive archive) const {
    return Of({TSide::Update, archive});
  }
  const std::string& Client(TArchive archive) const {
    return Of({TSide::Client, archive});
  }

  std::string Root;
  // Update set, read and deleted after a completed pass.
  std::string Ainfo, A, Ginfo, G;
  // Client archives under BIN/puk3, appended to.
  std::string Animeinfo, Anime, Graphicinfo, Graphic;
};
