#include "updater/history/HistoryByContent.h"

#include <algorithm>
#include <vector>

#include "platform/Exceptions.h"
#include "updater/archive/Paths.h"
#include "updater/history/ClientFingerprint.h"
#include "updater/history/CutBack.h"
#include "updater/history/SameClient.h"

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

}  // namespace

bool FindHistoryByContent(TFileSystem& fs, const HistoryFile& file,
                          const ClientArchives& client, bool haveOwn,
                          HistoryFound* found) {
  std::vector<std::string> names;
  try {
    names = fs.ListFiles(file.Folder());
  } catch (const Exception&) {
    return false;
  }
  std::sort(names.begin(), names.end());  // the same choice every run
  // The best so far: 0 names this folder; 1 names a folder gone; 2 a copy.
  int best = 3;
  for (const std::string& name : names) {
    if (!EndsWith(name, ".log")) continue;
    std::string path = file.Folder();
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
      path += kPathDelimiter;
    path += name;
    if (path == file.Path() || path == file.EarlierPath()) continue;
    MergeHistory history;
    try {
      const std::unique_ptr<TStream> in = fs.OpenFile(path, fmOpenReadShared);
      if (!LastEventUnfinished(*in)) continue;
      HistoryParser parser(history);
      char buffer[16384];
      const int64_t size = in->Size();
      for (int64_t at = 0; at < size;) {
        const size_t n =
            size_t(std::min<int64_t>(size - at, int64_t(sizeof buffer)));
        in->SetPosition(at);
        in->ReadBuffer(buffer, n);
        parser.Add(buffer, n);
        at += int64_t(n);
      }
      parser.End();
    } catch (const Exception&) {
      continue;  // held by a run, or unreadable: not this client's to take
    }
    FourSizes at;
    uint64_t content = 0;
    if (!PendingContent(history, &at, &content) ||
        !SameContent(client, at, content))
      continue;
    // A pass cut short whose bytes this client may not hold: another client
    // grown from the same one, which the pass's history is not about.
    if (history.Pending() == MergeHistory::TPending::CutMerge &&
        !NothingReachablePast(client, at))
      continue;
    // Beside a history of its own, a pass of which nothing reached this
    // client is no reason to set that history aside.
    if (haveOwn && history.Pending() == MergeHistory::TPending::CutMerge &&
        SizesOf(client) == at)
      continue;
    int rank = 2;
    const std::string& named = history.Folder();
    if (named == file.FullRoot()) {
      rank = 0;
    } else {
      std::string identity;
      try {
        if (!named.empty() && fs.FolderExists(named))
          identity = fs.FolderIdentity(named);
      } catch (const Exception&) {
      }
      if (!identity.empty() && identity == file.FolderIdentity())
        rank = 0;  // another name of this very folder
      else if (OwnerOf(fs, named, at, content) == TOwner::Gone)
        rank = 1;
    }
    if (haveOwn && rank == 2) continue;
    if (rank < best) {
      best = rank;
      found->Path = path;
      found->Copy = rank == 2;
    }
  }
  return best < 3;
}

bool TakeUpByContent(TFileSystem& fs, HistoryFile& file,
                     const ClientArchives& client, bool write) {
  const MergeHistory& own = file.History();
  if (own.Pending() != MergeHistory::TPending::None) return false;
  const bool haveOwn = !own.Merges().empty() || own.EarlierMerges() > 0;
  HistoryFound found;
  if (!FindHistoryByContent(fs, file, client, haveOwn, &found)) return false;
  if (write)
    file.TakeUp(found.Path, found.Copy, fs.Now());
  else
    file.ReadInPlace(found.Path);
  return true;
}
