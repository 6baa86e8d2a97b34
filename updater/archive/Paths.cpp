#include "updater/archive/Paths.h"

#include "platform/Stream.h"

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
  for (TArchive k : kArchives) {
    Update[k] = Top(setFolder) + ArchivePath(k, TSide::Update, kPathDelimiter);
    Client[k] = Top(root) + ArchivePath(k, TSide::Client, kPathDelimiter);
  }
}
