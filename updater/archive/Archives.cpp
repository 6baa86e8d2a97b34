/*
 * Builds file names and client-relative paths from the lists in Archives.def, included once for
 * each table with the other macro expanding to nothing.
 */
#include "updater/archive/Archives.h"

namespace {

struct Names {
  const char* Update;
  const char* Client;
};

// Indexed by TArchive value, which holds because the enum expands the same entries in the same
// order.
constexpr Names kNames[kArchiveCount] = {
#define ARCHIVE(which, update, client) {update, client},
#define CLIENT_FOLDER(...)
#include "updater/archive/Archives.def"
#undef ARCHIVE
#undef CLIENT_FOLDER
};

constexpr const char* kClientFolder[] = {
#define ARCHIVE(...)
#define CLIENT_FOLDER(...) __VA_ARGS__
#include "updater/archive/Archives.def"
#undef ARCHIVE
#undef CLIENT_FOLDER
};

}  // namespace

const char* ArchiveFileName(TArchive archive, TSide side) {
  const Names& n = kNames[size_t(archive)];
  return side == TSide::Update ? n.Update : n.Client;
}

std::string ClientFolder(char delimiter) {
  std::string folder;
  // The delimiter is added only once folder has text, so no path starts with one.
  for (const char* level : kClientFolder)
    folder += (folder.empty() ? "" : std::string(1, delimiter)) + level;
  return folder;
}

std::string ArchivePath(TArchive archive, TSide side, char delimiter) {
  const std::string name = ArchiveFileName(archive, side);
  return side == TSide::Client ? ClientFolder(delimiter) + delimiter + name
                               : name;
}
