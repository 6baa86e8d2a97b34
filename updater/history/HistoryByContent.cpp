#include "updater/history/HistoryByContent.h"

#include <algorithm>
#include <vector>

#include "platform/Exceptions.h"
#include "updater/archive/Paths.h"
#include "updater/history/ClientFingerprint.h"

namespace {

bool EndsWith(const std::string& s, const char* end) {
  const std::string e(end);
  return s.size() >= e.size() &&
         s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Whether the last sound line of the file is an event left unfinished (a
// pass or undo begun, a pass ended whose set is not yet deleted). Reads
// the end of the file only.
bool LastEventUnfinished(TStream& file) {
  const int64_t size = file.Size();
  const int64_t from =
      std::max<int64_t>(0, size - 2 * int64_t(HistoryParser::kMaxLine));
  std::string tail(size_t(size - from), '\0');
  file.SetPosition(from);
  file.ReadBuffer(&tail[0], tail.size());
  size_t end = tail.size();
  while (end > 0) {
    size_t begin = tail.rfind('\n', end - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    // The first piece of a tail read from midway may be a line's end only.
    if (begin == 0 && from > 0) return false;
    HistoryEvent e;
    if (ParseHistoryLine(tail.data() + begin, end - begin, &e))
      return e.Kind == HistoryEvent::TKind::Merge ||
             e.Kind == HistoryEvent::TKind::Merged ||
             e.Kind == HistoryEvent::TKind::Undo;
    end = begin == 0 ? 0 : begin - 1;
  }
  return false;
}

// The content fingerprint of the event left unfinished and the sizes it
// was taken at; false when the history records none.
bool PendingContent(const MergeHistory& h, FourSizes* at, uint64_t* content) {
  switch (h.Pending()) {
    case MergeHistory::TPending::CutMerge:
    case MergeHistory::TPending::NotDeleted:
      *at = h.LastMerge()->Start;
      *content = h.LastMerge()->Content;
      return h.LastMerge()->HasContent;
    case MergeHistory::TPending::CutUndo:
      *at = h.PendingUndo().Sizes;
      *content = h.PendingUndo().Content;
      return h.PendingUndo().HasContent;
    case MergeHistory::TPending::None:
      break;
  }
  return false;
}

// The history at path, read whole when its last event is unfinished;
// false when it is not, or cannot be read (held by a run, unreadable: not
// this client's to take).
bool ReadUnfinished(TFileSystem& fs, const std::string& path,
                    MergeHistory* history) {
  try {
    const std::unique_ptr<TStream> in = fs.OpenFile(path, fmOpenReadShared);
    if (!LastEventUnfinished(*in)) return false;
    *history = MergeHistory::Read(*in, in->Size());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool SameContent(const ClientArchives& client, const FourSizes& at,
                 uint64_t content) {
  uint64_t found = 0;
  return ClientContentFingerprint(client, at, &found) && found == content;
}

// How the client folder a history names stands to it.
enum class TOwner {
  Gone,   // no folder there, or none holding that client now
  Other,  // another folder holding the same content: a live copy
};

TOwner OwnerOf(TFileSystem& fs, const std::string& folder, const FourSizes& at,
               uint64_t content) {
  if (folder.empty() || !fs.FolderExists(folder)) return TOwner::Gone;
  try {
    const OpenArchives open =
        OpenClientArchives(fs, UpdatePaths(folder), fmOpenReadShared);
    return SameContent(open.Files, at, content) ? TOwner::Other : TOwner::Gone;
  } catch (const EFOpenError& error) {
    // Held by a run there, or unreadable: a client that may well be the
    // one; it keeps its history.
    return error.Detail.Fault == TFileFault::NotFound ? TOwner::Gone
                                                      : TOwner::Other;
  } catch (const Exception&) {
    return TOwner::Other;
  }
}

// The histories in the state folder other than the file's own, in the
// same order every run; none when the folder cannot be read.
std::vector<std::string> OtherHistoryPaths(TFileSystem& fs,
                                           const HistoryFile& file) {
  std::vector<std::string> names, paths;
  try {
    names = fs.ListFiles(file.Folder());
  } catch (const Exception&) {
    return paths;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!EndsWith(name, ".log")) continue;
    std::string path = file.Folder();
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
      path += kPathDelimiter;
    path += name;
    if (path != file.Path() && path != file.EarlierPath())
      paths.push_back(path);
  }
  return paths;
}

}  // namespace

std::vector<std::string> HistoriesByContent(TFileSystem& fs,
                                            const HistoryFile& file,
                                            const ClientArchives& client) {
  std::vector<std::string> found;
  for (const std::string& path : OtherHistoryPaths(fs, file)) {
    MergeHistory history;
    FourSizes at;
    uint64_t content = 0;
    try {
      if (ReadUnfinished(fs, path, &history) &&
          PendingContent(history, &at, &content) &&
          SameContent(client, at, content))
        found.push_back(path);
    } catch (const Exception&) {
    }
  }
  return found;
}

std::vector<std::pair<std::string, MergeHistory>> OtherHistories(
    TFileSystem& fs, const HistoryFile& file) {
  std::vector<std::pair<std::string, MergeHistory>> found;
  for (const std::string& path : OtherHistoryPaths(fs, file)) {
    try {
      HistoryFile other(fs, file.Folder(), file.FullRoot());
      other.ReadInPlace(path);
      found.emplace_back(path, other.History());
    } catch (const Exception&) {
    }
  }
  return found;
}

bool TakeUpByContent(TFileSystem& fs, HistoryFile& file,
                     const ClientArchives& client, const TFoundHere& here,
                     bool write) {
  const MergeHistory& own = file.History();
  // A history of this folder's own is never set aside for another's.
  if (own.Pending() != MergeHistory::TPending::None || !own.Merges().empty() ||
      own.EarlierMerges() > 0)
    return false;
  for (const std::string& path : HistoriesByContent(fs, file, client)) {
    MergeHistory history;
    FourSizes at;
    uint64_t content = 0;
    if (!ReadUnfinished(fs, path, &history) ||
        !PendingContent(history, &at, &content) || !here(history))
      continue;
    if (!write) {
      file.ReadInPlace(path);
      return true;
    }
    // Another folder the history names still holds that client: this one
    // is a copy made after the cut, and each goes on with its own.
    const std::string& named = history.Folder();
    bool copy = named != file.FullRoot() &&
                OwnerOf(fs, named, at, content) == TOwner::Other;
    try {
      if (copy && fs.FolderIdentity(named) == file.FolderIdentity())
        copy = false;  // another name of this very folder
    } catch (const Exception&) {
    }
    file.TakeUp(path, copy, fs.Now());
    return true;
  }
  return false;
}
