#include "updater/history/Leftovers.h"

#include "platform/Exceptions.h"
#include "updater/history/HistoryFile.h"

bool DeleteLeftovers(TFileSystem& fileSystem, const std::string& historyFolder,
                     const UpdatePaths& paths,
                     const std::function<uint64_t()>& indexHash,
                     LeftoverDeletion& leftovers) {
  leftovers = LeftoverDeletion();
  std::vector<TArchive> left;
  for (TArchive k : kArchives)
    if (fileSystem.FileExists(paths.Update(k))) left.push_back(k);
  if (left.empty() || left.size() == kArchiveCount || historyFolder.empty())
    return false;
  try {
    HistoryFile history(fileSystem, historyFolder, paths.Root);
    history.Read();
    const MergeHistory& h = history.History();
    const MergeRecord* m = h.LastMerge();
    // Only the rest of the last merge's own set, on archives where that
    // merge left them: a set being put in place, or any other, stays.
    if (!m || !m->Completed || m->Undone ||
        (h.Pending() != MergeHistory::TPending::NotDeleted && !m->Deleted))
      return false;
    for (TArchive k : left)
      if (fileSystem.FileSizeByName(paths.Update(k)) != m->Set.Files[k])
        return false;
    for (TArchive k : kArchives)
      if (fileSystem.FileSizeByName(paths.Client(k)) != m->End[k]) return false;
    if (left[0] == TArchive::Animeinfo && indexHash() != m->Set.IndexHash)
      return false;
    leftovers.Time = m->Time;
    for (TArchive k : left) {
      long code = 0;
      if (fileSystem.RemoveFile(paths.Update(k), &code))
        leftovers.Deleted.push_back(paths.Update(k));
      else
        leftovers.Undeleted.push_back(
            ErrorDetail(paths.Update(k),
                        code ? FileFaultOf(code) : TFileFault::None, code));
    }
    const bool indexGone = fileSystem.FlushFolder(paths.Root) &&
                           !fileSystem.FileExists(paths.Ainfo);
    if (indexGone && h.Pending() == MergeHistory::TPending::NotDeleted) {
      history.OpenToAppend(fileSystem.Now());
      HistoryEvent deleted;
      deleted.Kind = HistoryEvent::TKind::Deleted;
      deleted.Time = fileSystem.Now();
      history.Append(deleted);
    }
    return indexGone;
  } catch (const Exception&) {
    // Nothing is lost: what is left stays, as it was.
    return false;
  }
}
