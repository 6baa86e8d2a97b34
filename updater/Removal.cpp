#include "updater/Removal.h"

#include <memory>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/ForwardingStream.h"
#include "updater/Updater.h"
#include "updater/archive/ClientArchives.h"
#include "updater/history/ClientFingerprint.h"
#include "updater/history/ContentHash.h"
#include "updater/history/CutBack.h"
#include "updater/history/HistoryJournal.h"
#include "updater/history/Recovery.h"
#include "updater/history/SameClient.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/pass/ReadBack.h"

namespace {

// A file written in order from its start, hashed as it is written.
class HashingStream : public ForwardingStream {
 public:
  using ForwardingStream::ForwardingStream;
  size_t Write(const void* buffer, size_t count) override {
    const size_t n = ForwardingStream::Write(buffer, count);
    Hash.Add(buffer, n);
    return n;
  }
  ContentHash Hash;
};

void StopBefore(const std::atomic<bool>* stop) {
  if (stop && stop->load()) throw EUndoInterrupted(false);
}

// The first archive where two lists of sizes differ, and its offset there.
TArchive FirstDifference(const FourSizes& found, const FourSizes& expected) {
  for (TArchive k : kArchives)
    if (found[k] != expected[k]) return k;
  return TArchive::Animeinfo;
}

bool FingerprintHolds(const ClientArchives& archives, const FourSizes& at,
                      bool recorded, uint64_t fingerprint) {
  if (!recorded) return true;
  uint64_t found = 0;
  return ClientContentFingerprint(archives, at, &found) && found == fingerprint;
}

}  // namespace

MergeRemoval::MergeRemoval(TFileSystem& fs, const UpdatePaths& paths,
                           std::string historyFolder)
    : FileSystem_(fs), Paths_(paths), Folder_(std::move(historyFolder)) {}

std::string MergeRemoval::SavedFolder(const HistoryEvent& removal) const {
  return Folder_ + kPathDelimiter + removal.Folder;
}

std::string MergeRemoval::SetFolder(const std::string& saved, size_t i) const {
  return saved + kPathDelimiter + std::to_string(i + 1);
}

bool MergeRemoval::SavedSetProven(const HistoryEvent& removal, size_t i) {
  const UpdatePaths set(Paths_.Root, SetFolder(SavedFolder(removal), i));
  const SetIdentity& recorded = removal.Saved[i];
  try {
    for (TArchive k : kArchives) {
      if (!FileSystem_.FileExists(set.Update[k]) ||
          FileSystem_.FileSizeByName(set.Update[k]) != recorded.Files[k] ||
          ContentHashOf(FileSystem_, set.Update[k]) != recorded.Content[k])
        return false;
    }
  } catch (const Exception&) {
    return false;
  }
  return true;
}

void MergeRemoval::DeleteSavedSet(const HistoryEvent& removal, size_t i) {
  const std::string folder = SetFolder(SavedFolder(removal), i);
  const UpdatePaths set(Paths_.Root, folder);
  const SetIdentity& recorded = removal.Saved[i];
  bool deleted = false;
  for (TArchive k : kArchives) {
    const std::string& path = set.Update[k];
    try {
      if (FileSystem_.FileExists(path) &&
          FileSystem_.FileSizeByName(path) == recorded.Files[k] &&
          ContentHashOf(FileSystem_, path) == recorded.Content[k]) {
        // A file that cannot be removed stays, harmless, in the state
        // folder.
        FileSystem_.RemoveFile(path);
        deleted = true;
      }
    } catch (const Exception&) {
    }
  }
  if (!deleted) return;
  try {
    FileSystem_.FlushFolder(folder);
  } catch (const Exception&) {
  }
}

void MergeRemoval::RemoveSavedFolders(const std::string& saved, size_t count) {
  // The tool's own folders, emptied by the merges' deletions: what cannot
  // be removed stays, harmless, in the state folder.
  for (size_t i = 0; i < count; ++i) {
    try {
      FileSystem_.RemoveFolder(SetFolder(saved, i));
    } catch (const Exception&) {
    }
  }
  try {
    FileSystem_.RemoveFolder(saved);
  } catch (const Exception&) {
  }
}

void MergeRemoval::LayAgain(const HistoryEvent& removal,
                            const std::atomic<bool>* stop) {
  const std::string saved = SavedFolder(removal);
  for (size_t i = 0; i < removal.Saved.size(); ++i) {
    // The saved sets merged again so far, and whether the last of them
    // stands with its deletion unrecorded.
    size_t completed = 0;
    bool undeleted = false;
    {
      HistoryJournal journal(FileSystem_);
      journal.Read(Folder_, Paths_);
      for (const MergeRecord* m : journal.History()->MergesSinceRemoval()) {
        completed += m->Completed;
        undeleted = m->Completed && !m->Deleted;
      }
    }
    const std::string folder = SetFolder(saved, i);
    if (completed > i) {
      // Merged again already: what a cut left of its files (each proven by
      // its content) is deleted, and, for the last, its deletion recorded.
      DeleteSavedSet(removal, i);
      if (completed == i + 1 && undeleted) {
        HistoryJournal journal(FileSystem_);
        journal.OpenToRecord(Folder_, Paths_);
        journal.RecordDeleted();
      }
      continue;
    }
    Updater updater(FileSystem_, Paths_.Root, folder);
    updater.HistoryFolder = Folder_;
    updater.BufferSizes = BufferSizes;
    updater.StopRequest = stop;
    if (!SavedSetProven(removal, i))
      throw EUpdateError(TMsg::RemovalCannotFinish, {removal.Time, saved});
    // A saved set not merged yet is merged beside the one before it, of the
    // same content, whose deletion a cut left unrecorded (its own pass cut
    // short is settled by the merge's recovery, and never merged twice).
    updater.Again = completed <= i && undeleted;

    if (!updater.Open()) continue;
    updater.Merge(nullptr);
    updater.Finish();
  }
  {
    HistoryJournal journal(FileSystem_);
    journal.OpenToRecord(Folder_, Paths_);
    if (journal.History()->PendingRemoval()) journal.RecordRemovalEnd();
  }
  RemoveSavedFolders(saved, removal.Saved.size());
}

RemovalReport MergeRemoval::FinishCutShort(const std::atomic<bool>* stop) {
  RemovalReport report;
  HistoryEvent removal;
  bool begun = false;
  {
    HistoryJournal journal(FileSystem_);
    try {
      journal.Read(Folder_, Paths_);
    } catch (const Exception&) {
      return report;  // no history: nothing to finish
    }
    const HistoryEvent* pending = journal.History()->PendingRemoval();
    if (!pending) return report;
    removal = *pending;
    begun = !journal.History()->MergesSinceRemoval().empty();
    report.HistoryPath = journal.Path();
  }
  report.Time = removal.Time;
  report.To = removal.Sizes;
  if (!begun) {
    // Nothing merged again yet: the archives must be as the removal's cuts,
    // top down, leave them, on the client it began on.
    const OpenArchives open =
        OpenClientArchives(FileSystem_, Paths_, fmOpenReadWrite);
    HistoryJournal journal(FileSystem_);
    journal.OpenToRecord(Folder_, Paths_);
    const FourSizes now = SizesOf(open.Files);
    report.From = now;
    bool cut = false;
    for (TArchive k : kArchives) {
      if (removal.From[k] == removal.Sizes[k]) continue;
      if (now[k] == removal.Sizes[k]) {
        cut = true;
        continue;
      }
      if (now[k] != removal.From[k] ||
          ContentHashOfRange(*open.Files[k], removal.Sizes[k],
                             removal.From[k]) != removal.Cut[k])
        throw EUpdateError(TMsg::RemovalCannotFinish,
                           {removal.Time, SavedFolder(removal)});
    }
    if (!FingerprintHolds(open.Files, removal.Sizes, removal.HasContent,
                          removal.Content))
      throw EUpdateError(TMsg::RemovalCannotFinish,
                         {removal.Time, SavedFolder(removal)});
    bool proven = true;
    for (size_t i = 0; i < removal.Saved.size() && proven; ++i)
      proven = SavedSetProven(removal, i);
    if (!proven) {
      if (cut)
        throw EUpdateError(TMsg::RemovalCannotFinish,
                           {removal.Time, SavedFolder(removal)});
      journal.RecordRemovalGivenUp();
      report.What = RemovalReport::TWhat::GivenUp;
      report.To = now;
      return report;
    }
    CutBack(open.Files, removal.Sizes);
  }
  LayAgain(removal, stop);
  report.What = RemovalReport::TWhat::Finished;
  return report;
}

RemovalReport MergeRemoval::Remove(int64_t number, bool check,
                                   const std::atomic<bool>* stop) {
  if (!check) FinishCutShort(stop);
  RemovalReport report;
  report.Number = number;
  HistoryEvent removal;
  {
    OpenArchives open = OpenClientArchives(
        FileSystem_, Paths_, check ? fmOpenRead : fmOpenReadWrite);
    const ClientArchives& archives = open.Files;
    HistoryJournal journal(FileSystem_);
    if (check)
      journal.Read(Folder_, Paths_);
    else
      journal.OpenToRecord(Folder_, Paths_);
    report.HistoryPath = journal.Path();
    const MergeHistory& h = *journal.History();
    if (h.Pending() == MergeHistory::TPending::CutMerge)
      throw EUpdateError(TMsg::RemovalAfterCut,
                         {h.LastMerge()->Time, Paths_.Root});
    if (h.Pending() == MergeHistory::TPending::CutUndo)
      throw EUpdateError(TMsg::RemovalAfterCut,
                         {h.PendingUndo().Time, Paths_.Root});
    if (const HistoryEvent* pending = h.PendingRemoval())
      throw EUpdateError(TMsg::RemovalCannotFinish,
                         {pending->Time, SavedFolder(*pending)});
    const MergeRecord* target = h.Numbered(number);
    if (!target)
      throw EUpdateError(TMsg::RemovalNoSuchMerge, {number, journal.Path()});
    const int64_t time = target->MergedTime();
    report.Time = time;
    if (target->Undone)
      throw EUpdateError(TMsg::RemovalGoneAlready, {number, time});
    std::vector<MergeRecord> later;
    bool after = false;
    for (const MergeRecord& m : h.Merges()) {
      if (&m == target) {
        after = true;
        continue;
      }
      if (after && m.Completed && !m.Undone) later.push_back(m);
    }
    const FourSizes now = SizesOf(archives);
    report.From = now;
    report.To = target->Start;
    report.BytesCut = target->Added();
    if (later.empty()) {
      if (check) {
        report.What = RemovalReport::TWhat::WouldTakeOut;
        return report;
      }
      report.What = RemovalReport::TWhat::UndidLast;
      open = OpenArchives();
      journal.Close();
      report.Undo = HistoryJournal(FileSystem_).UndoLast(Folder_, Paths_, stop);
      report.To = report.Undo.To;
      return report;
    }
    // The merges after it lie end to end up to the archives' end: anything
    // between or after them is no merge's the history recorded.
    FourSizes at = target->End;
    for (const MergeRecord& m : later) {
      if (m.Start != at) {
        const TArchive k = FirstDifference(m.Start, at);
        throw EUpdateError(TMsg::RemovalForeignBytes,
                           {number, time, Paths_.Client[k], at[k]});
      }
      at = m.End;
    }
    if (now != at) {
      const TArchive k = FirstDifference(now, at);
      throw EUpdateError(TMsg::RemovalForeignBytes,
                         {number, time, Paths_.Client[k], at[k]});
    }
    // The client they were made on, by content: before the merge, and at
    // the end of it and of each after it.
    bool same = FingerprintHolds(archives, target->Start, target->HasContent,
                                 target->Content) &&
                FingerprintHolds(archives, target->End, target->HasEndContent,
                                 target->EndContent);
    for (const MergeRecord& m : later)
      same = same &&
             FingerprintHolds(archives, m.End, m.HasEndContent, m.EndContent);
    if (!same) throw EUpdateError(TMsg::RemovalOtherClient, {number, time});
    for (const MergeRecord& m : later) report.BytesLaid += m.Added();
    report.LaidAgain = int64_t(later.size());
    report.SavedIn = Folder_;
    // Room for the saved sets, and a little for the folders and lines.
    const int64_t need = report.BytesLaid + (int64_t(1) << 20);
    const int64_t free = FileSystem_.FreeSpace(Folder_);
    if (free >= 0 && free < need)
      throw EUpdateError(TMsg::RemovalNoRoom,
                         {number, time, Folder_, need, free});
    if (check) {
      // Each read back as a merge would find it, writing nothing.
      report.What = RemovalReport::TWhat::WouldTakeOut;
      return report;
    }
    StopBefore(stop);

    // The merges after it, read back and saved, each file flushed, then the
    // folders: on the device before the history says the removal began.
    const std::string saved =
        FileSystem_.CreateUniqueFolder(Folder_, "removal-");
    removal.Folder = saved.substr(saved.find_last_of("/\\") + 1);
    try {
      for (size_t i = 0; i < later.size(); ++i) {
        const std::string folder = SetFolder(saved, i);
        FileSystem_.CreateFolder(folder);
        const UpdatePaths set(Paths_.Root, folder);
        PerArchive<std::unique_ptr<HashingStream>> files;
        PerArchive<TStream*> out;
        for (TArchive k : kArchives) {
          files[k] = std::make_unique<HashingStream>(
              FileSystem_.OpenFile(set.Update[k], fmOpenOrCreate));
          out[k] = files[k].get();
        }
        const ReadBackTotals totals = ReadBackSet(
            archives, Paths_, later[i].Start, later[i].End, out, stop);
        SetIdentity id;
        id.Files = totals.Files;
        id.HasContent = true;
        for (TArchive k : kArchives) {
          files[k]->Flush();
          id.Content[k] = files[k]->Hash.Value();
        }
        removal.Saved.push_back(id);
        FileSystem_.FlushFolder(folder);
      }
      FileSystem_.FlushFolder(saved);
      FileSystem_.FlushFolder(Folder_);
      removal.From = now;
      removal.Sizes = target->Start;
      removal.At = target->End;
      FingerprintInto(removal, journal.FolderIdentity(), archives,
                      target->Start);
      const std::string boot = FileSystem_.BootIdentity();
      removal.HasBoot = !boot.empty();
      removal.Boot = BootHash(boot);
      removal.HasCut = true;
      for (TArchive k : kArchives)
        removal.Cut[k] =
            ContentHashOfRange(*archives[k], target->Start[k], now[k]);
      StopBefore(stop);
      journal.RecordRemoval(removal);
    } catch (...) {
      RemoveSavedFolders(saved, later.size());
      throw;
    }
    removal = *journal.History()->PendingRemoval();
    CutBack(archives, target->Start);
  }
  LayAgain(removal, stop);
  report.What = RemovalReport::TWhat::TookOut;
  return report;
}
