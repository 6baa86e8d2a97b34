/*
 * Keeps a client folder's merge history as checked lines in a file. OpenToAppend reads the file
 * and keeps it open, while Read lets it go, so Append and CutBackTo throw EWriteError unless
 * OpenToAppend came first. FileSize_ and the history's sound length together show whether unsound
 * bytes trail the last good line.
 */
#include "updater/HistoryFile.h"

#include "platform/Exceptions.h"

namespace {

// More than a lifetime of merges; a larger file is not one of ours.
const int64_t kMaxHistoryBytes = 64 * 1024 * 1024;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Recursion makes the parents first: "a/b/c" leads to "a", "a/b" and then "a/b/c". It stops at a
// folder that exists.
void CreateFolders(TFileSystem& fs, const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && IsSeparator(f.back())) f.pop_back();
  if (f.empty() || fs.FolderExists(f)) return;
  size_t cut = f.size();
  while (cut > 0 && !IsSeparator(f[cut - 1])) --cut;
  // Up to the root ("/", "C:\") or the first name of a relative path.
  if (cut > 1 && !(cut == 3 && f[1] == ':'))
    CreateFolders(fs, f.substr(0, cut - 1));
  fs.CreateFolder(f);
}

HistoryFile::HistoryFile(TFileSystem& fs, const std::string& folder,
                         const std::string& root)
    : FileSystem_(fs), Folder_(folder), FullRoot_(fs.FullPath(root)) {
  Path_ = Folder_;
  if (!Path_.empty() && !IsSeparator(Path_.back())) Path_ += kPathDelimiter;
  Path_ += HistoryFileName(FullRoot_, kPathDelimiter == '\\');
}

HistoryFile::~HistoryFile() = default;

void HistoryFile::ReadOpenFile() {
  FileSize_ = File_->Size();
  if (FileSize_ > kMaxHistoryBytes)
    throw EReadError(ErrorDetail(Path_, 0, FileSize_));
  std::string text(size_t(FileSize_), '\0');
  File_->SetPosition(0);
  if (FileSize_ > 0) File_->ReadBuffer(&text[0], text.size());
  History_ = MergeHistory::Parse(text);
  Exists_ = true;
}

void HistoryFile::OpenToAppend(int64_t now) {
  CreateFolders(FileSystem_, Folder_);
  File_ = FileSystem_.OpenFile(Path_, fmOpenOrCreate);
  ReadOpenFile();
  // Without a sound line, the folder line is only prepared here; it goes out in the same write as
  // the first event.
  if (History_.SoundLength() == 0) {
    HistoryEvent folder;
    folder.Kind = HistoryEvent::TKind::Folder;
    folder.Time = now;
    folder.Folder = FullRoot_;
    AppendHistoryLine(folder, FolderLine_);
  }
  // Made ready here, so that appending takes no memory during a pass.
  Line_.reserve(FolderLine_.size() + 512);
  History_.Reserve(2);
}

void HistoryFile::Read() {
  if (!FileSystem_.FileExists(Path_)) return;
  File_ = FileSystem_.OpenFile(Path_, fmOpenRead);
  ReadOpenFile();
  File_.reset();
}

void HistoryFile::Append(const HistoryEvent& event) {
  if (!File_) throw EWriteError(ErrorDetail(Path_));
  const int64_t at = History_.SoundLength();
  Line_.assign(FolderLine_);
  AppendHistoryLine(event, Line_);
  // The sizes differ after a torn line or a failed write; a file of 300 bytes with 260 sound is
  // cut to 260 first.
  if (FileSize_ != at) File_->Truncate(at);
  FileSize_ = -1;  // unknown until the write is whole
  File_->SetPosition(at);
  File_->WriteBuffer(Line_.data(), Line_.size());
  FileSize_ = at + int64_t(Line_.size());
  File_->Flush();
  // Cleared only after the flush, so that a retry after a failure writes the folder line again.
  FolderLine_.clear();
  History_.Apply(event);
  History_.SetSoundLength(FileSize_);
}

void HistoryFile::CutBackTo(int64_t length) {
  if (!File_) throw EWriteError(ErrorDetail(Path_));
  // Held in a local so that the file is let go even when truncating throws.
  std::unique_ptr<TStream> file = std::move(File_);
  file->Truncate(length);
  file->Flush();
}
