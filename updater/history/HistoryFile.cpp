#include "updater/history/HistoryFile.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "updater/history/HistoryLine.h"
#include "updater/text/Times.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Join(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (!path.empty() && !IsSeparator(path.back())) path += kPathDelimiter;
  return path + name;
}

}  // namespace

void CreateFolders(TFileSystem& fs, const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && IsSeparator(f.back())) f.pop_back();
  if (f.empty() || fs.FolderExists(f)) return;
  size_t cut = f.size();
  while (cut > 0 && !IsSeparator(f[cut - 1])) --cut;
  // Up to the root ("/", "C:\") or the first name of a relative path.
  const bool root = cut <= 1 || (cut == 3 && f[1] == ':');
  const std::string parent = cut == 0 ? "." : f.substr(0, root ? cut : cut - 1);
  if (!root) CreateFolders(fs, parent);
  fs.CreateFolder(f);
  // The new folder's entry on the device: else a power cut may take the
  // folder, and the history in it, after the history said a pass began.
  fs.FlushFolder(parent);
}

HistoryFile::HistoryFile(TFileSystem& fs, const std::string& folder,
                         const std::string& root)
    : FileSystem_(fs),
      Folder_(folder),
      FullRoot_(fs.FullPath(root)),
      Identity_(fs.FolderIdentity(root)) {
  EarlierPath_ =
      Join(Folder_, HistoryFileName(FullRoot_, kPathDelimiter == '\\'));
  // Where the system gives no identity, the path is all there is.
  Path_ = Identity_.empty() ? EarlierPath_
                            : Join(Folder_, HistoryFileNameFor(Identity_));
}

HistoryFile::~HistoryFile() = default;

void HistoryFile::TakeOverEarlierName() {
  if (Path_ == EarlierPath_ || FileSystem_.FileExists(Path_) ||
      !FileSystem_.FileExists(EarlierPath_))
    return;
  FileSystem_.RenameFile(EarlierPath_, Path_);
}

void HistoryFile::ReadOpenFile() {
  FileSize_ = File_->Size();
  History_ = MergeHistory::Read(*File_, FileSize_);
}

void HistoryFile::OpenToAppend(int64_t now) {
  CreateFolders(FileSystem_, Folder_);
  TakeOverEarlierName();
  File_ = FileSystem_.OpenFile(Path_, fmOpenOrCreate);
  try {
    ReadOpenFile();
  } catch (...) {
    File_.reset();  // let go: else it holds off its own reading
    throw;
  }
  if (History_.SoundLength() == 0 ||
      (NameFolder_ && History_.Folder() != FullRoot_)) {
    HistoryEvent folder;
    folder.Kind = HistoryEvent::TKind::Folder;
    folder.Time = now;
    folder.Folder = FullRoot_;
    AppendHistoryLine(folder, FolderLine_);
  }
  // Made ready here, so that appending takes no memory during a pass.
  Line_.reserve(FolderLine_.size() + 512);
}

void HistoryFile::Read() {
  // A file where the folder (or a folder above it) should be is no empty
  // history: it cannot be read.
  for (std::string f = Folder_; !f.empty() && !FileSystem_.FolderExists(f);) {
    if (FileSystem_.FileExists(f)) throw EFOpenError(f, TFileFault::NotRegular);
    size_t cut = f.size();
    while (cut > 0 && !IsSeparator(f[cut - 1])) --cut;
    while (cut > 1 && IsSeparator(f[cut - 1])) --cut;
    if (cut == 0 || cut == f.size()) break;
    f.resize(cut);
  }
  // Nothing is in a folder that is not there.
  if (!FileSystem_.FolderExists(Folder_)) return;
  // An earlier version's file is read where it lies; the next run that
  // writes takes it over. Only a file that is not there is no history: one
  // that cannot be read says why, and so does a folder in its place, or a
  // folder this user may not look into (another account's): the open
  // tells those from a file that is not there.
  for (const std::string* path : {&Path_, &EarlierPath_}) {
    try {
      File_ = FileSystem_.OpenFile(*path, fmOpenReadShared);
    } catch (const EFOpenError& error) {
      if (error.Detail.Fault == TFileFault::NotFound) continue;
      throw;
    }
    try {
      ReadOpenFile();
    } catch (...) {
      File_.reset();
      throw;
    }
    File_.reset();
    return;
  }
}

void HistoryFile::Append(const HistoryEvent& event) {
  if (!File_) throw EWriteError(ErrorDetail(Path_));
  const int64_t at = History_.SoundLength();
  Line_.assign(History_.EndsInNewline() ? "" : "\n");
  Line_.append(FolderLine_);
  AppendHistoryLine(event, Line_);
  if (FileSize_ != at) File_->Truncate(at);
  FileSize_ = -1;  // unknown until the write is whole
  File_->SetPosition(at);
  File_->WriteBuffer(Line_.data(), Line_.size());
  FileSize_ = at + int64_t(Line_.size());
  File_->Flush();
  FolderLine_.clear();
  History_.Apply(event);
  History_.SetSoundLength(FileSize_);
}

void HistoryFile::CutBackTo(int64_t length) {
  if (!File_) throw EWriteError(ErrorDetail(Path_));
  std::unique_ptr<TStream> file = std::move(File_);
  file->Truncate(length);
  file->Flush();
}

void HistoryFile::CopyFile(const std::string& from, const std::string& to) {
  const std::unique_ptr<TStream> in =
      FileSystem_.OpenFile(from, fmOpenReadShared);
  const std::unique_ptr<TStream> out = FileSystem_.OpenFile(to, fmOpenOrCreate);
  out->Truncate(0);
  uint8_t buffer[16384];
  out->SetPosition(0);
  ReadInPieces(
      *in, 0, in->Size(), buffer, sizeof buffer,
      [&out](const uint8_t* piece, size_t n) { out->WriteBuffer(piece, n); });
  out->Flush();
}

void HistoryFile::ReadInPlace(const std::string& other) {
  Path_ = other;
  File_ = FileSystem_.OpenFile(Path_, fmOpenReadShared);
  ReadOpenFile();
  File_.reset();
}

void HistoryFile::TakeUp(const std::string& other, bool copy, int64_t now) {
  const bool open = File_ != nullptr;
  File_.reset();
  if (FileSystem_.FileExists(Path_)) {
    if (FileSystem_.FileSizeByName(Path_) == 0) {
      FileSystem_.RemoveFile(Path_);
    } else {
      // "client-<hash>.log" -> "client-<hash>-2025-01-02T03-04-05Z.log":
      // still a history a person can read.
      std::string stamp = FormatUtc(now);
      for (char& c : stamp)
        if (c == ':') c = '-';
      const std::string stem = Path_.substr(0, Path_.size() - 4);
      std::string aside = stem + "-" + stamp + ".log";
      for (int n = 2; FileSystem_.FileExists(aside); ++n)
        aside = stem + "-" + stamp + "-" + std::to_string(n) + ".log";
      FileSystem_.RenameFile(Path_, aside);
    }
  }
  if (copy) {
    const std::string part = Path_ + ".part";
    CopyFile(other, part);
    FileSystem_.RenameFile(part, Path_);
  } else {
    FileSystem_.RenameFile(other, Path_);
  }
  FolderLine_.clear();
  // The next line names the folder that goes on with it: a later search
  // asks that folder, not the one before.
  NameFolder_ = true;
  if (open) OpenToAppend(now);
}
