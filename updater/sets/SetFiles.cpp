#include "updater/sets/SetFiles.h"

#include <vector>

#include "platform/Exceptions.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The name in names that matches the archive's update file in any case:
// the exact one first; empty when none.
std::string NameIn(const std::vector<std::string>& names, TArchive k) {
  const std::string wanted = ArchiveFileName(k, TSide::Update);
  std::string match;
  for (const std::string& name : names) {
    if (name == wanted) return name;
    if (match.empty() && Lower(name) == Lower(wanted)) match = name;
  }
  return match;
}

}  // namespace

bool HoldsSetFiles(TFileSystem& fs, const std::string& folder) {
  const std::vector<std::string> names = fs.ListFiles(folder);
  for (TArchive k : kArchives)
    if (!NameIn(names, k).empty()) return true;
  return false;
}

UpdatePaths SetPaths(TFileSystem& fs, const std::string& client,
                     const std::string& setFolder) {
  UpdatePaths paths(client, setFolder);
  // A folder that cannot be listed keeps the set's own names: opening them
  // then says what is wrong, with the system's reason.
  std::vector<std::string> names;
  try {
    names = fs.ListFiles(setFolder);
  } catch (const EFOpenError&) {
  }
  for (TArchive k : kArchives) {
    const std::string name = NameIn(names, k);
    if (name.empty() || name == ArchiveFileName(k, TSide::Update)) continue;
    std::string& path = paths.Update[k];
    path = path.substr(0, path.size() - name.size()) + name;
  }
  return paths;
}
