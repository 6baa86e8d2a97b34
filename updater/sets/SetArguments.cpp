#include "updater/sets/SetArguments.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "updater/archive/Archives.h"
#include "updater/sets/SetFiles.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool EndsWith(const std::string& path, const std::string& end) {
  return path.size() > end.size() &&
         Lower(path.substr(path.size() - end.size())) == end;
}

// The file name after the path's last separator (either kind on Windows).
size_t NameStart(const std::string& path) {
  size_t k = path.size();
  while (k > 0 && path[k - 1] != '/' && path[k - 1] != kPathDelimiter) --k;
  return k;
}

bool IsSetFileName(const std::string& path) {
  const std::string name = Lower(path.substr(NameStart(path)));
  for (TArchive k : kArchives)
    if (name == Lower(ArchiveFileName(k, TSide::Update))) return true;
  return false;
}

// The folder a file lies in, as given: "." for a bare name.
std::string FolderOf(const std::string& path) {
  size_t k = NameStart(path);
  if (k == 0) return ".";
  // Keep a root's separator ("/", "C:\").
  while (k > 1 && (path[k - 1] == '/' || path[k - 1] == kPathDelimiter) &&
         path[k - 2] != ':')
    --k;
  return path.substr(0, k);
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
  std::vector<std::string> bare;  // folders of neither, in order
  const auto setFolder = [&out](const std::string& folder) {
    for (const SetSource& s : out.Sets)
      if (s.Kind == SetSource::TKind::Folder && s.Path == folder) return;
    out.Sets.push_back({SetSource::TKind::Folder, folder});
  };
  const auto client = [&out](const std::string& folder) {
    if (out.ClientGiven && out.Client == folder) return;  // its files, say
    if (out.ClientGiven) throw ESetArgument(TMsg::ExtraFolder, folder);
    out.Client = folder;
    out.ClientGiven = true;
  };
  for (const std::string& arg : arguments) {
    if (arg.empty()) throw ESetArgument(TMsg::EmptyFolder, arg);
    if (fs.FolderExists(arg)) {
      if (IsClientFolder(fs, arg))
        client(arg);
      else if (HoldsSetFilesReadable(fs, arg))
        setFolder(arg);
      else
        bare.push_back(arg);
    } else if (fs.FileExists(arg)) {
      if (EndsWith(arg, ".zip")) {
        out.Sets.push_back({SetSource::TKind::Zip, arg});
      } else if (IsSetFileName(arg)) {
        // Its folder, as given: the client's own set, or one apart.
        const std::string folder = FolderOf(arg);
        if (IsClientFolder(fs, folder))
          client(folder);
        else
          setFolder(folder);
      } else if (EndsWith(arg, ".rar") || EndsWith(arg, ".7z")) {
        throw ESetArgument(TMsg::ArchiveNotRead, arg);
      } else {
        throw ESetArgument(TMsg::NotAFolder, arg);
      }
    } else {
      throw ESetArgument(TMsg::FolderNotFound, arg);
    }
  }
  if (out.ClientGiven) {
    out.EmptySets = bare;
  } else if (!bare.empty() && out.Sets.empty()) {
    // No set given: the folder is the client, as it always was.
    if (bare.size() > 1) throw ESetArgument(TMsg::ExtraFolder, bare[1]);
    out.Client = bare[0];
    out.ClientGiven = true;
  } else if (!bare.empty()) {
    // Beside sets, with no client named: an emptied set's folder, or a
    // client whose BIN/puk3 is missing; merging into another would be
    // wrong either way.
    throw ESetArgument(TMsg::NeitherClientNorSet, bare[0]);
  }
  if (!out.ClientGiven && !out.Sets.empty() && !programFolder.empty() &&
      IsClientFolder(fs, programFolder))
    out.Client = programFolder;
  return out;
}
