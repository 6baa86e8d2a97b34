#include "updater/history/Leftovers.h"

#include "platform/Exceptions.h"
#include "updater/history/ContentHash.h"
#include "updater/history/HistoryFile.h"

const MergeRecord* LeftoverMerge(const MergeHistory& h,
                                 const FourSizes& client) {
  const MergeRecord* m = h.LastMerge();
  // A set being put in place after an undo, or any other, stays.
  if (!m || !m->Completed || m->Undone ||
      (h.Pending() != MergeHistory::TPending::NotDeleted && !m->Deleted))
    return nullptr;
  // Archives moved on since (by an undo cut short, or another program):
  // whatever the files are, this run cannot tell they were merged onto these.
  return client == m->End ? m : nullptr;
}

bool ProvenLeftovers(const SetIdentity& set, const PerArchive<bool>& present,
                     const FourSizes& sizes,
                     const PerArchive<uint64_t>& content) {
  if (!set.HasContent) return false;
  for (TArchive k : kArchives)
    if (present[k] &&
        (sizes[k] != set.Files[k] || content[k] != set.Content[k]))
      return false;
  return true;
}

namespace {

// The update files present and their sizes; throws when one cannot be
// measured.
size_t Present(TFileSystem& fs, const UpdatePaths& paths,
               PerArchive<bool>& present) {
  size_t n = 0;
  for (TArchive k : kArchives)
    n += (present[k] = fs.FileExists(paths.Update[k]));
  return n;
}

}  // namespace

bool DeleteLeftovers(TFileSystem& fileSystem, const std::string& historyFolder,
                     const UpdatePaths& paths, bool write,
                     const std::function<void()>& letGo,
                     LeftoverDeletion& leftovers) {
  leftovers = LeftoverDeletion();
  PerArchive<bool> present;
  const size_t count = Present(fileSystem, paths, present);
  if (count == 0 || count == kArchiveCount) return false;
  for (TArchive k : kArchives)
    if (present[k]) leftovers.Kept.push_back(paths.Update[k]);
  if (historyFolder.empty()) return false;
  try {
    HistoryFile history(fileSystem, historyFolder, paths.Root);
    history.Read();
    const MergeHistory& h = history.History();
    if (!h.LastMerge()) return false;
    if (letGo) letGo();
    FourSizes client;
    for (TArchive k : kArchives)
      client[k] = fileSystem.FileSizeByName(paths.Client[k]);
    const MergeRecord* m = LeftoverMerge(h, client);
    if (!m || !m->Set.HasContent) return false;
    // Sizes first: a file of another size is told apart without a read.
    FourSizes sizes;
    PerArchive<uint64_t> content;
    for (TArchive k : kArchives)
      if (present[k]) sizes[k] = fileSystem.FileSizeByName(paths.Update[k]);
    if (!ProvenLeftovers(m->Set, present, sizes, m->Set.Content)) return false;
    for (TArchive k : kArchives)
      if (present[k])
        content[k] = ContentHashOf(fileSystem, paths.Update[k], m->Set.Sum);
    if (!ProvenLeftovers(m->Set, present, sizes, content)) return false;
    leftovers.Time = m->Time;
    leftovers.Kept.clear();
    if (!write) {
      // A check writes nothing: it says what a merge would delete.
      for (TArchive k : kArchives)
        if (present[k]) leftovers.Deleted.push_back(paths.Update[k]);
      return true;
    }
    for (TArchive k : kArchives) {
      if (!present[k]) continue;
      try {
        fileSystem.RemoveFile(paths.Update[k]);
        leftovers.Deleted.push_back(paths.Update[k]);
      } catch (const EWriteError& refused) {
        leftovers.Undeleted.push_back(refused.Detail);
      }
    }
    // A folder whose removals the system could not flush raises: nothing
    // is recorded, and the next run looks again.
    fileSystem.FlushFolder(paths.SetFolder);
    const bool indexGone = !fileSystem.FileExists(paths.UpdateIndex());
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
