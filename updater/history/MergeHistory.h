// What the merge history of one client folder says: the merges made, which
// of them are undone, and whether the last pass or undo was cut short.
// Read from the events of the file in order; a line that fails its check is
// ignored (only the last line can be one, torn or garbled by a cut).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/history/HistoryLine.h"

struct MergeRecord {
  int64_t Time = 0;  // when the pass began
  SetIdentity Set;
  FourSizes Start;         // the client archives when it began
  FourSizes End;           // and when it ended, once Completed
  bool HasClient = false;  // the client it began on (see HistoryEvent)
  uint64_t Client = 0;
  bool HasContent = false;  // and by content alone
  uint64_t Content = 0;
  bool HasBoot = false;  // the system's run it began in (see HistoryEvent)
  uint64_t Boot = 0;
  bool HasBuffers = false;  // its append buffers' sizes (see HistoryEvent)
  FourSizes Buffers;
  int64_t FirstRecord = 0;     // the first record of its set's index it merged
  bool HasEndContent = false;  // the archives' content at its end sizes
  uint64_t EndContent = 0;
  bool Completed = false;  // its merged archives reached the disk
  bool Deleted = false;    // its update set was deleted afterwards
  bool CutShort = false;   // it never ended: what it appended was cut off
  bool Forgotten = false;  // it never ended and was given up, the archives
                           // left as they were
  bool Undone = false;
  int64_t UndoneTime = 0;
  // Taken out by a removal (Undone too, at the removal's time).
  bool Removed = false;
  // A merge after one taken out: its bytes were laid again, by a merge of
  // its own recorded after the removal (Undone too; that merge stands for
  // it). And that merge: LaidAgain, with the first merge's time, set and
  // first record, which say what it is.
  bool Moved = false;
  bool LaidAgain = false;
  int64_t FirstTime = 0;
  SetIdentity FirstSet;
  int64_t FirstFirstRecord = 0;
  int64_t Added() const { return End.Total() - Start.Total(); }
  // When it was first merged, and what set (through any removal since).
  int64_t MergedTime() const { return LaidAgain ? FirstTime : Time; }
  const SetIdentity& MergedSet() const { return LaidAgain ? FirstSet : Set; }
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

  // The merges kept in memory: the latest ones. A history of more (a
  // lifetime of merges many times over) is read in bounded memory; the
  // earliest are then only counted, and cannot be undone.
  static constexpr size_t kMaxMerges = 4096;

  // Reads the text of a history file.
  static MergeHistory Parse(const std::string& text);
  // Reads the first size bytes of a history file's stream, a piece at a
  // time (bounded memory).
  static MergeHistory Read(TStream& in, int64_t size);
  // Takes one more event into account, as if read after the others.
  void Apply(const HistoryEvent& event);

  const std::deque<MergeRecord>& Merges() const { return Merges_; }
  // Completed merges read but no longer kept (see kMaxMerges).
  int64_t EarlierMerges() const { return EarlierMerges_; }
  TPending Pending() const { return Pending_; }
  // The client folder the last folder line names (a history taken up by
  // another folder names it after the first).
  const std::string& Folder() const { return Folder_; }
  // The last pass begun; null when none.
  const MergeRecord* LastMerge() const;
  // The merge an undo removes: the last one completed and not undone.
  const MergeRecord* Undoable() const;
  // The undo under way (for CutUndo): Time, From and Sizes (where to).
  const HistoryEvent& PendingUndo() const { return Undo_; }
  // A removal begun and not ended: its line (see HistoryLine.h); null when
  // none. And the merges recorded since it began, oldest first (the saved
  // sets merged again, and passes of them cut short).
  const HistoryEvent* PendingRemoval() const {
    return RemovalPending_ ? &Removal_ : nullptr;
  }
  std::vector<const MergeRecord*> MergesSinceRemoval() const;

  // The merges as --history numbers them, from 1: every completed one,
  // undone or not, but those laid again by a removal (the merge that laid
  // them stands in their place). 0 and null when there is none.
  int64_t NumberOf(const MergeRecord* merge) const;
  const MergeRecord* Numbered(int64_t number) const;
  // Bytes of text up to the end of the last sound line: where the next
  // line goes, after cutting off what a cut write left beyond it.
  int64_t SoundLength() const { return SoundLength_; }
  // False when the last sound line lacks its newline (a cut came just
  // before it): the next line must begin with one.
  bool EndsInNewline() const { return EndsInNewline_; }
  void SetSoundLength(int64_t n) {
    SoundLength_ = n;
    EndsInNewline_ = true;
  }

 private:
  friend class HistoryParser;
  MergeRecord* UndoableRecord();

  std::deque<MergeRecord> Merges_;
  int64_t EarlierMerges_ = 0;
  // Every merge line read, kept or not: a merge's place in the file.
  int64_t MergeLines_ = 0;
  bool RemovalPending_ = false;
  HistoryEvent Removal_;
  int64_t RemovalFrom_ = 0;             // merge lines before the removal's
  std::vector<int64_t> RemovalMarked_;  // merge lines it marked
  MergeRecord* ByLine(int64_t line);
  void ApplyRemove(const HistoryEvent& e);
  void LinkLaidAgain();
  TPending Pending_ = TPending::None;
  HistoryEvent Undo_;
  std::string Folder_;
  int64_t SoundLength_ = 0;
  bool EndsInNewline_ = true;
};

// Reads a history in pieces of any size, keeping at most one line of text:
// a file of any length is read in bounded memory.
class HistoryParser {
 public:
  explicit HistoryParser(MergeHistory& history) : History_(history) {}
  void Add(const char* text, size_t length);
  // The text after the last newline counts when it is a sound line: a cut
  // that came just before a line's newline left it whole.
  void End();

  // A line longer than this is none of ours; it is passed over.
  static constexpr size_t kMaxLine = 16384;

 private:
  void Line(size_t length, bool newline);

  MergeHistory& History_;
  std::string Partial_;
  bool Overlong_ = false;
  size_t Skipped_ = 0;  // of an overlong line
  int64_t Offset_ = 0;  // of the text's first byte not yet taken in
};

// The history file's name for a client folder from its identity (see
// TFileSystem::FolderIdentity): the same folder by any name has one file.
std::string HistoryFileNameFor(const std::string& folderIdentity);
// The name earlier versions gave it, from the folder's full path: a
// readable end of the path and a hash of all of it. With caseless set (the
// Windows file systems) "D:\Game" and "d:\game" share one file.
std::string HistoryFileName(const std::string& fullPath, bool caseless);
