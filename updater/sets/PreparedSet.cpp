#include "updater/sets/PreparedSet.h"

#include "updater/sets/SetFiles.h"
#include "updater/sets/ZipArchive.h"

namespace {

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
  Folder_ = fs.CreateUniqueFolder(fs.TempFolder(), "graphic-updater-");
  Unpacked_ = true;
  try {
    Unpack(fs, source.Path, Folder_);
  } catch (...) {
    fs.RemoveFolder(Folder_);
    Unpacked_ = false;
    throw;
  }
}

PreparedSet::~PreparedSet() {
  if (Unpacked_) FileSystem_.RemoveFolder(Folder_);
}

UpdatePaths PreparedSet::Paths(const std::string& client) const {
  if (Unpacked_) return UpdatePaths(client, Folder_);
  return SetPaths(FileSystem_, client, Folder_);
}

std::vector<std::unique_ptr<PreparedSet>> PrepareSets(
    TFileSystem& fs, const std::vector<SetSource>& sets) {
  std::vector<std::unique_ptr<PreparedSet>> prepared;
  for (const SetSource& source : sets)
    prepared.push_back(std::make_unique<PreparedSet>(fs, source));
  return prepared;
}

TProgressEvent SetProgress(const TProgressEvent& overall, size_t k, size_t n) {
  if (!overall) return nullptr;
  return [overall, k, n](int32_t percent) {
    overall(int32_t((int64_t(k) * 100 + percent) / int64_t(n ? n : 1)));
  };
}
