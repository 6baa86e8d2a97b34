// Taking out any merge that stands, not only the last: the merges after it
// are read back out of the client archives as sets (see ReadBack.h), saved
// in a folder of the tool's own in the state folder with their content
// hashes, the removal recorded in the history before any archive byte
// moves, the archives cut back to where the merge began (top down, each cut
// flushed), and each saved set merged again in turn as an ordinary merge,
// with its own history lines. A merge is a pure function of its start sizes
// and its set, so the archives end byte for byte as merging those later sets
// in order, without the one taken out, would have left them.
//
// A removal cut short (a kill, a power cut) is finished by the next run
// that finds it in the history: the saved sets proven by their recorded
// content hashes, the archives proven to be as its cuts leave them; the
// merge of a saved set cut short is settled by that merge's own recovery.
// Before its first cut, with its saved sets gone, it is given up. Anything
// else is refused, touching nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/Stream.h"
#include "updater/archive/Paths.h"
#include "updater/history/HistoryLine.h"
#include "updater/history/RemovalReport.h"
#include "updater/pass/PassBuffers.h"

class MergeRemoval {
 public:
  // The client folder of paths, its history kept in historyFolder.
  MergeRemoval(TFileSystem& fileSystem, const UpdatePaths& paths,
               std::string historyFolder);

  // Finishes a removal the history records as cut short (Finished), or
  // gives it up when it moved nothing and its saved sets are gone
  // (GivenUp); Nothing when none is pending. Raises a refusal
  // (RemovalCannotFinish), touching nothing, and what merging raises.
  RemovalReport FinishCutShort(const std::atomic<bool>* stop = nullptr);

  // Takes out merge `number` (as --history numbers them): the last by an
  // undo (UndidLast), any other as above (TookOut). A check (WouldTakeOut)
  // writes nothing and tells what would move. Refuses with an EUpdateError
  // that says why, touching nothing: another pass or undo cut short, no
  // such merge or one no longer standing, bytes after it that no merge
  // recorded (another program's), other archives than the merges' own, too
  // little room for the saved sets. Once *stop is true it raises
  // EUndoInterrupted before the removal is recorded, or EInterrupted from a
  // merge after it (the next run finishes it).
  RemovalReport Remove(int64_t number, bool check,
                       const std::atomic<bool>* stop = nullptr);

  // The merges' buffers (tests shrink them).
  MergeBufferSizes BufferSizes;

 private:
  // Merges each saved set of the removal in turn, those not merged yet,
  // then records its end and removes its folder.
  void LayAgain(const HistoryEvent& removal, const std::atomic<bool>* stop);
  std::string SavedFolder(const HistoryEvent& removal) const;
  std::string SetFolder(const std::string& saved, size_t i) const;
  // Whether the saved set i holds the files the removal recorded.
  bool SavedSetProven(const HistoryEvent& removal, size_t i);
  // Deletes the files of saved set i that are the removal's (by content).
  void DeleteSavedSet(const HistoryEvent& removal, size_t i);
  void RemoveSavedFolders(const std::string& saved, size_t count);

  TFileSystem& FileSystem_;
  UpdatePaths Paths_;
  std::string Folder_;
};
