/*
 * Sorts each argument by what the file system finds at its path: a folder becomes the client or a
 * set, a file must pass for a zip by its name alone, and zips are not opened here.
 * ResolveSetArguments walks the arguments once, in order, and throws at the first it cannot place.
 */
#include "updater/sets/SetArguments.h"

#include "platform/Exceptions.h"
#include "updater/archive/Archives.h"
#include "updater/sets/SetFiles.h"

namespace {

bool EndsWithZip(const std::string& path) {
  // For a shorter path size() - 4 would wrap around and substr would throw.
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return end == ".zip";
}

// A folder that cannot be listed is taken for the client, as it always
// was: the run then names it with the system's reason.
bool HoldsSetFilesReadable(TFileSystem& fs, const std::string& folder) {
  try {
    return HoldsSetFiles(fs, folder);
  } catch (const EFOpenError&) {
    return false;
  }
}

}  // namespace

bool IsClientFolder(TFileSystem& fs, const std::string& folder) {
  std::string base = folder;
  // Trailing separators go before the delimiter is added, so "client//" is asked as "client"; the
  // size test keeps a lone "/".
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
    base.pop_back();
  return fs.FolderExists(base + kPathDelimiter + ClientFolder(kPathDelimiter));
}

SetArguments ResolveSetArguments(TFileSystem& fs,
                                 const std::vector<std::string>& arguments,
                                 const std::string& programFolder) {
  SetArguments out;
  for (const std::string& arg : arguments) {
    if (arg.empty()) throw ESetArgument(TMsg::EmptyFolder, arg);
    bool client = false;
    if (fs.FolderExists(arg)) {
      client = IsClientFolder(fs, arg) || !HoldsSetFilesReadable(fs, arg);
      if (!client) out.Sets.push_back({SetSource::TKind::Folder, arg});
    } else if (fs.FileExists(arg)) {
      if (!EndsWithZip(arg)) throw ESetArgument(TMsg::NotAFolder, arg);
      out.Sets.push_back({SetSource::TKind::Zip, arg});
    } else {
      throw ESetArgument(TMsg::FolderNotFound, arg);
    }
    // Only a client folder gets past here, so sets may repeat but a second client is refused.
    if (!client) continue;
    if (out.ClientGiven) throw ESetArgument(TMsg::ExtraFolder, arg);
    out.Client = arg;
    out.ClientGiven = true;
  }
  // ClientGiven stays false here, since it records only what an argument named.
  if (!out.ClientGiven && !out.Sets.empty() && !programFolder.empty() &&
      IsClientFolder(fs, programFolder))
    out.Client = programFolder;
  return out;
}
