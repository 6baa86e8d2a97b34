// The fixed file names of the update set and the client archives, joined to
// the folder the tool works in (".", the current folder, by default).
#pragma once

#include <string>

struct UpdatePaths {
  explicit UpdatePaths(const std::string& root = ".");

  std::string Root;
  // Update set, read and deleted after a completed pass.
  std::string Ainfo, A, Ginfo, G;
  // Client archives under BIN/puk3, appended to.
  std::string Animeinfo, Anime, Graphicinfo, Graphic;
};
