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
  const std::string& Of(ArchiveFile file) const {
    return (file.Side == TSide::Update ? Update : Client)[file.Archive];
  }

  // The client folder, which the history is kept for.
  std::string Root;
  // The update set's folder: Root unless given apart.
  std::string SetFolder;
  // By archive: the update set's files, read and deleted after a completed
  // pass; the client archives under BIN/puk3, appended to.
  PerArchive<std::string> Update, Client;
  // The update index, whose presence alone tells an update set.
  const std::string& UpdateIndex() const { return Update[TArchive::Animeinfo]; }
};
