// The fixed file names of the update set and the client archives, joined to
// the folder the tool works in (".", the current folder, by default), or
// the update set's apart from the client's (a folder or an unpacked zip
// given as an argument).
#pragma once

#include <string>

#include "updater/archive/Archives.h"

struct UpdatePaths {
  explicit UpdatePaths(const std::string& root = ".");
  // The client archives in root, the update set in setFolder.
  UpdatePaths(const std::string& root, const std::string& setFolder);

  // The path of one of the eight files.
  const std::string& Of(ArchiveFile file) const;
  const std::string& Update(TArchive archive) const {
    return Of({TSide::Update, archive});
  }
  const std::string& Client(TArchive archive) const {
    return Of({TSide::Client, archive});
  }

  // The client folder, which the history is kept for.
  std::string Root;
  // The update set's folder: Root unless given apart.
  std::string SetFolder;
  // Update set, read and deleted after a completed pass.
  std::string Ainfo, A, Ginfo, G;
  // Client archives under BIN/puk3, appended to.
  std::string Animeinfo, Anime, Graphicinfo, Graphic;
};
