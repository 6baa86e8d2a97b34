#include "updater/sets/PreparedSet.h"

#include "platform/Exceptions.h"
#include "updater/sets/SetFiles.h"
#include "updater/sets/ZipArchive.h"

namespace {

// How this tool names its folders in the temporary folder, and the claim
// in each.
const std::string kFolderPrefix = "graphic-updater-";
const std::string kClaimName = "in-use.lock";
// Written by a run once it holds the claim: a claim without it may be one
// that its run has made but not yet taken (on POSIX a file is made, then
// locked).
const std::string kClaimMark =
    "held by the copy of graphic-updater that unpacked this folder\n";

std::string Join(const std::string& folder, const std::string& name) {
  const char last = folder.empty() ? '\0' : folder.back();
  if (last == '/' || last == '\\') return folder + name;
  return folder + kPathDelimiter + name;
}

bool Marked(TStream& claim) {
  if (claim.Size() != int64_t(kClaimMark.size())) return false;
  std::string text(kClaimMark.size(), '\0');
  claim.SetPosition(0);
  claim.ReadBuffer(&text[0], text.size());
  return text == kClaimMark;
}

// Unpacks the set's four entries, under the set's own names, into folder.
void Unpack(TFileSystem& fs, const std::string& zipPath,
            const std::string& folder) {
  ZipArchive zip(fs, zipPath);
  const PerArchive<const ZipEntry*> set = FindUpdateSet(zip);
  const UpdatePaths paths(folder, folder);
  for (TArchive k : kArchives) {
    const std::unique_ptr<TStream> out =
        fs.OpenFile(paths.Update[k], fmOpenOrCreate);
    zip.Extract(*set[k], out.get());
  }
}

}  // namespace

PreparedSet::PreparedSet(TFileSystem& fs, const SetSource& source)
    : FileSystem_(fs), Source_(source), Folder_(source.Path) {
  if (source.Kind != SetSource::TKind::Zip) return;
  Folder_ = fs.CreateUniqueFolder(fs.TempFolder(), kFolderPrefix);
  Unpacked_ = true;
  try {
    // Claimed before anything is unpacked. The mark is put on the device
    // too, so that a folder left by a power cut is known as well.
    Claim_ = fs.OpenFile(Join(Folder_, kClaimName), fmOpenOrCreate);
    Claim_->WriteBuffer(kClaimMark.data(), kClaimMark.size());
    Claim_->Flush();
    Unpack(fs, source.Path, Folder_);
  } catch (...) {
    Remove();
    throw;
  }
}

PreparedSet::~PreparedSet() {
  if (Unpacked_) Remove();
}

void PreparedSet::Remove() {
  // Let go first: on Windows a file held unshared cannot be removed.
  Claim_.reset();
  try {
    FileSystem_.RemoveFolder(Folder_);
  } catch (const EWriteError&) {
    // What stays is a folder without a claim's holder: the next run that
    // prepares sets removes it.
  }
  Unpacked_ = false;
}

UpdatePaths PreparedSet::Paths(const std::string& client) const {
  // Unpack wrote to the names UpdatePaths gives, so building it again finds the files.
  if (Unpacked_) return UpdatePaths(client, Folder_);
  return SetPaths(FileSystem_, client, Folder_);
}

void RemoveAbandonedFolders(TFileSystem& fs) {
  std::string temp;
  std::vector<std::string> names;
  try {
    temp = fs.TempFolder();
    names = fs.ListFolders(temp);
  } catch (const Exception&) {
    return;
  }
  for (const std::string& name : names) {
    if (name.compare(0, kFolderPrefix.size(), kFolderPrefix) != 0) continue;
    const std::string folder = Join(temp, name);
    try {
      // Opened alone, as every file is: refused while the run that made it
      // holds it, and held from here on while the folder goes.
      const std::unique_ptr<TStream> claim =
          fs.OpenFile(Join(folder, kClaimName), fmOpenRead);
      if (!Marked(*claim)) continue;
      try {
        fs.RemoveFolder(folder);
      } catch (const EWriteError&) {
        // The claim held here stays until it is let go: tried again below.
      }
    } catch (const Exception&) {
      continue;  // not this tool's to take, or taken by another run
    }
    // A system that removes a held file only once it is let go (Windows)
    // removes its folder then.
    try {
      if (fs.FolderExists(folder)) fs.RemoveFolder(folder);
    } catch (const EWriteError&) {
    }
  }
}

std::vector<std::unique_ptr<PreparedSet>> PrepareSets(
    TFileSystem& fs, const std::vector<SetSource>& sets) {
  RemoveAbandonedFolders(fs);
  std::vector<std::unique_ptr<PreparedSet>> prepared;
  for (const SetSource& source : sets)
    prepared.push_back(std::make_unique<PreparedSet>(fs, source));
  return prepared;
}

TProgressEvent SetProgress(const TProgressEvent& overall, size_t k, size_t n) {
  if (!overall) return nullptr;
  return [overall, k, n](int32_t percent) {
    // Each set has an equal share: for k = 1, n = 4, 50 percent becomes (100 + 50) / 4 = 37; the
    // last set ends at 100.
    overall(int32_t((int64_t(k) * 100 + percent) / int64_t(n ? n : 1)));
  };
}
