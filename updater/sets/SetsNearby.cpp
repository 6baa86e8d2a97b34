/*
 * Gathers hints in three independent steps: the first zip by name whose directory lists a whole
 * set, the first subfolder with a set file, and whether the client archives' folder exists. A
 * search that finds nothing leaves its name empty and the next step still runs.
 */
#include "updater/sets/SetsNearby.h"

#include <algorithm>
#include <cctype>

#include "updater/sets/SetFiles.h"
#include "updater/sets/ZipArchive.h"

SetsNearby FindSetsNearby(TFileSystem& fileSystem, const UpdatePaths& paths) {
  SetsNearby nearby;
  std::vector<std::string> names;
  try {
    names = fileSystem.ListFiles(paths.Root);
  } catch (const std::exception&) {
    // Only a hint: a folder that cannot be listed gives none.
  }
  // Sorted by byte value, so the hint does not depend on listing order: "B.zip" comes before
  // "a.zip".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The length test also keeps size() - 4 from wrapping on shorter names.
    if (lower.size() <= 4 || lower.compare(lower.size() - 4, 4, ".zip") != 0)
      continue;
    // Only a zip that holds an update set (not this program's own release
    // zip, say).
    try {
      const ZipArchive zip(fileSystem, paths.Root + kPathDelimiter + name);
      // Called only for its throw; no entry is unpacked, so damaged data goes unnoticed here.
      FindUpdateSet(zip);
    } catch (const std::exception&) {
      continue;
    }
    nearby.Zip = name;
    break;
  }
  std::vector<std::string> folders;
  try {
    folders = fileSystem.ListFolders(paths.Root);
  } catch (const std::exception&) {
  }
  std::sort(folders.begin(), folders.end());
  for (const std::string& name : folders) {
    try {
      // One of the four files is enough here, while a zip needs all four.
      if (!HoldsSetFiles(fileSystem, paths.Root + kPathDelimiter + name))
        continue;
    } catch (const std::exception&) {
      continue;
    }
    nearby.Folder = name;
    break;
  }
  const std::string& index = paths.Client[TArchive::Animeinfo];
  // Cuts the file name off the index's path, leaving its folder.
  const std::string puk3 = index.substr(0, index.find_last_of(kPathDelimiter));
  nearby.ClientRoot = fileSystem.FolderExists(puk3);
  return nearby;
}
