// What the merge history of one client folder says: the merges made, which
// of them are undone, and whether the last pass or undo was cut short.
// Read from the events of the file in order; a line that fails its check is
// ignored (only the last line can be one, torn or garbled by a cut).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "updater/HistoryLine.h"

struct MergeRecord {
  int64_t Time = 0;  // when the pass began
  SetIdentity Set;
  FourSizes Start;         // the client archives when it began
  FourSizes End;           // and when it ended, once Completed
  bool Completed = false;  // its merged archives reached the disk
  bool Deleted = false;    // its update set was deleted afterwards
  bool CutShort = false;   // it never ended: what it appended was cut off
  bool Undone = false;
  int64_t UndoneTime = 0;
  int64_t Added() const { return End.Total() - Start.Total(); }
};

class MergeHistory {
 public:
  // What the last event leaves to finish.
  enum class TPending {
    None,
    CutMerge,    // the last pass began and never ended: LastMerge()
    NotDeleted,  // the last pass ended, its update set was not deleted
    CutUndo,     // an undo began and never ended: PendingUndo()
  };

  // Reads the text of a history file.
  static MergeHistory Parse(const std::string& text);
  // Takes one more event into account, as if read after the others.
  void Apply(const HistoryEvent& event);

  const std::vector<MergeRecord>& Merges() const { return Merges_; }
  TPending Pending() const { return Pending_; }
  // The last pass begun; null when none.
  const MergeRecord* LastMerge() const;
  // The merge an undo removes: the last one completed and not undone.
  const MergeRecord* Undoable() const;
  // The undo under way (for CutUndo): Time, From and Sizes (where to).
  const HistoryEvent& PendingUndo() const { return Undo_; }
  // Room for n more merges: applying them then takes no memory.
  void Reserve(size_t n) { Merges_.reserve(Merges_.size() + n); }
  // Bytes of text up to the end of the last sound line: where the next
  // line goes, after cutting off what a cut write left beyond it.
  int64_t SoundLength() const { return SoundLength_; }
  void SetSoundLength(int64_t n) { SoundLength_ = n; }

 private:
  MergeRecord* UndoableRecord();

  std::vector<MergeRecord> Merges_;
  TPending Pending_ = TPending::None;
  HistoryEvent Undo_;
  int64_t SoundLength_ = 0;
};

// The history file's name for a client folder, from its full path: a
// readable end of the path and a hash of all of it. With caseless set (the
// Windows file systems) "D:\Game" and "d:\game" share one file.
std::string HistoryFileName(const std::string& fullPath, bool caseless);
