// The logic side of the tool: holds the eight files, merges the update set
// into the client archives and removes the update set afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/archive/Paths.h"
#include "updater/check/TornTail.h"
#include "updater/history/EarlierMerge.h"
#include "updater/history/HistoryLine.h"
#include "updater/history/Leftovers.h"
#include "updater/history/MergeHistory.h"
#include "updater/history/HistoryJournal.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/pass/MergeTotals.h"
#include "updater/pass/PassBuffers.h"

class Updater {
 public:
  enum class TState {
    Created,
    NoUpdateSet,
    OpenFailed,
    Ready,
    Merged,
    MergeFailed,
    Finished
  };

  // What the client archives are opened for: a merge, or a check that
  // writes nothing and so opens them for reading only (still unshared).
  enum class TAccess { Merge, CheckOnly };

  // The graphic bytes' buffer, at its largest (also used, before a pass,
  // to read the update index for its hash).
  static constexpr size_t TransferBufferSize = MergeBufferSizes{}.GraphicBuffer;

  explicit Updater(TFileSystem& fileSystem = RealFileSystem(),
                   const std::string& root = ".");
  // The client archives in root, the update set in setFolder (a folder or
  // an unpacked zip given apart); the history is the client's.
  Updater(TFileSystem& fileSystem, const std::string& root,
          const std::string& setFolder);
  // The eight files at paths (an update set whose names differ in case).
  Updater(TFileSystem& fileSystem, const UpdatePaths& paths);
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // False, having opened nothing, when there is no update set; otherwise
  // opens all eight files (raising EFOpenError at the first that fails),
  // then the client's merge history (see HistoryFile.h; for a merge it is
  // created if missing). Opened for CheckOnly, the Updater refuses to Merge.
  // Without an update index, the rest of a set whose merge the history
  // records is deleted, when a run cut short between the deletions left it
  // (each file's content that set's, the archives where it left them; a
  // check deletes nothing and lists what a merge would): see Leftovers. A
  // history that cannot be written is still read: a merge then refuses to
  // go on while it records a pass or undo cut short (HistoryUnwritable),
  // rather than merge a set twice. One that is there but cannot be read, or
  // that another run holds for more than a few seconds, is refused here
  // (HistoryUnreadable, HistoryHeld), having changed nothing.
  bool Open(TAccess access = TAccess::Merge);
  // First finishes what the history says an earlier run left unfinished,
  // before anything else reads the client archives: an undo cut short is
  // completed; the bytes of a pass cut short are cut off (on the client it
  // began on, when the archives are within what that pass could have left,
  // as a walk from where it began counts it; it refuses otherwise, touching
  // nothing, and says what to do); a pass that ended before its update set
  // was deleted makes this merge append nothing (progress goes to 100 and
  // Finish deletes the set). Then appends every animation of
  // the update set to the client archives. A torn tail of a client index is
  // cut off first (see TornTail.h). Any failure restores the client
  // archives to their sizes at the start (after that cut) and raises; the
  // update set stays in place. A history that cannot be written is no
  // failure: the merge goes on without it (see HistoryProblem).
  void Merge(const TProgressEvent& OnProgress);
  // Walks the whole update set as Merge does, writing nothing; raises the
  // error a merge would meet. Leaves the Updater Ready. The totals' start
  // sizes are those a merge would start from, after any recovery (see
  // Recovered).
  MergeTotals Check(const TProgressEvent& OnProgress = nullptr);
  // Deletes the update set, puts the deletions on the device, records them
  // in the history (once the update index is gone), then closes the files.
  // Raises nothing except when called before a completed Merge. The file
  // layer must let a file held in read mode be deleted by its holder.
  void Finish();

  TState State() const { return State_; }
  const MergeTotals& Totals() const { return Totals_; }
  const UpdatePaths& Paths() const { return Paths_; }
  // Torn index tails found by the last Merge (cut off) or Check (would be).
  const std::vector<TornTail>& Repairs() const { return Repairs_; }
  // Update files that Finish could not delete, and why.
  const std::vector<ErrorDetail>& UndeletedFiles() const {
    return UndeletedFiles_;
  }
  // The client archives a merge could not open, being read-only (found by
  // a check, which opens them for reading only).
  const std::vector<std::string>& ReadOnlyArchives() const {
    return ReadOnlyArchives_;
  }
  // What Open found left of a merged set and deleted (for a check, what a
  // merge would delete), and the update files it left alone.
  const LeftoverDeletion& Leftovers() const { return Leftovers_; }
  // What the last Merge finished first (or Check found a merge would).
  const std::vector<RecoveryNote>& Recovered() const { return Recovered_; }
  // True when the last Merge found its set merged already and appended
  // nothing.
  bool MergedBefore() const { return MergedBefore_; }
  // The first error that kept the history from being read or written in
  // this run (the run went on without it); null when none.
  std::exception_ptr HistoryProblem() const { return Journal_.Problem(); }
  // The history file, once Open has found it; empty otherwise.
  const std::string& HistoryPath() const { return Journal_.Path(); }
  // Whether this run follows a history (and, for a merge, writes it).
  bool HistoryKept() const { return Journal_.Kept(); }
  // The last completed merge that the client's history records, not
  // undone, of this very update set, of another version of it or of its
  // first part (a download cut short), whose bytes the client archives
  // hold (see EarlierMergeOf); empty when none, or when no history is kept.
  // A part that the merge completes (see Completes) is not told here.
  // Asked once Open has succeeded, before Merge: merging the set again
  // would append its animations a second time.
  std::optional<EarlierMergeFound> EarlierMerge();
  // The merge of this set's first part (a download cut short) that this
  // merge completes: the last merge recorded, nothing appended after it;
  // Merge then appends only the animations that merge lacked, byte for
  // byte what a merge of the whole set would have appended. Empty when
  // none. Asked once Open has succeeded.
  std::optional<MergeRecord> Completes();
  // The update index's size in bytes, as Open took it. Bytes past its last
  // whole record, or no record at all, mean a download cut short: the pass
  // takes the whole records only.
  int64_t UpdateIndexBytes() const { return UpdateIndexSize; }
  // The bytes of the update files open now (all four once Open succeeded).
  int64_t UpdateSetBytes();

  // Tests shrink them so that small sets fill every buffer many times.
  MergeBufferSizes BufferSizes;
  // Set when the set is to be merged again although the history holds a
  // merge of it (asked again): a merge of it that ended, whose set was not
  // deleted, stands beside this one instead of making it append nothing.
  bool Again = false;
  // When set, the pass looks at it between records: once it is true, the
  // pass stops, rolls back and raises EInterrupted. Once the merged archives
  // are on disk it is no longer looked at, and the merge stands.
  const std::atomic<bool>* StopRequest = nullptr;
  // Told, with the history's path, when Open finds the history held by
  // another run and waits for it (a few seconds at most).
  std::function<void(const std::string& historyPath)> OnHistoryWait;
  // The folder of the merge histories; the file system's StateFolder() unless
  // changed before Open. Empty: the system names none, and no history is kept.
  std::string HistoryFolder;

 private:
  // The eight files, opened by Open.
  std::unique_ptr<TStream> AinfoIn, AIn, GinfoIn, GIn;
  std::unique_ptr<TStream> AnimeinfoOut, AnimeOut, GraphicinfoOut, GraphicOut;
  // The same, by archive.
  std::unique_ptr<TStream>& In(TArchive archive);
  std::unique_ptr<TStream>& Out(TArchive archive);
  ClientArchives Client();
  // Size of the update animation index, taken by Open.
  int64_t UpdateIndexSize = 0;
  // The one buffer that carries graphic bytes (see PassBuffers).
  static uint8_t TransferBuffer[TransferBufferSize];

  void RequireReady(TUpdateAction action);
  // The pass itself: appending, or counting what it would append from the
  // client as it is, or from given sizes.
  MergeTotals MergeWalk(const TProgressEvent& OnProgress,
                        int64_t firstRecord = 0);
  MergeTotals CheckWalk(const TProgressEvent& OnProgress,
                        int64_t firstRecord = 0);
  MergeTotals CountFrom(const FourSizes& start,
                        const TProgressEvent& OnProgress,
                        int64_t firstRecord = 0);
  // The present set's pass of a recorded merge replayed against the client
  // archives (see PassReplay.h): over the records it merged, or, when
  // records is not negative, up to that record.
  PassProof Replay(const MergeRecord& merge, int64_t records = -1);
  // The present set as the history's plans ask for it, and their replay.
  TPresentSet PresentSet();
  TProvePass Prover();
  // Whether the present index begins with the recorded set's index.
  bool IndexBeginsWith(const SetIdentity& recorded);
  PerArchive<TStream*> UpdateSet();
  ClientTails TailsToCut(bool write);
  void StopIfAsked() const;
  // The set's first record the pass merges: 0, or where a pass cut short
  // goes on, or where a merge of the set's first part left off (noted).
  int64_t FirstRecordToMerge();
  // What the history leaves to do before the pass, noted in Recovered_ and,
  // for a merge (write), done.
  RecoveryPlan Recover(bool write);
  // The present set's sizes and index hash, into Present_.
  void Identify();
  // The update index's hash, of its first size bytes.
  uint64_t IndexHash(TStream& index, int64_t size);
  // True when it deleted the update index too (or, without write, would).
  bool DeleteLeftovers(bool write);
  // The content hash of each of the set's files, into Present_ (once for
  // each construction asked for).
  void HashContent(TSum sum);

  TFileSystem& FileSystem_;
  UpdatePaths Paths_;
  TState State_ = TState::Created;
  TAccess Access_ = TAccess::Merge;
  MergeTotals Totals_;
  std::vector<ErrorDetail> UndeletedFiles_;
  LeftoverDeletion Leftovers_;
  std::vector<std::string> ReadOnlyArchives_;
  std::vector<TornTail> Repairs_;
  HistoryJournal Journal_;
  SetIdentity Present_;  // the update set, once identified
  bool Identified_ = false;
  // The set's record the merge goes on from after a pass cut short whose
  // first animations stand (another program's bytes after them); 0: none.
  int64_t ContinueFrom_ = 0;
  std::vector<RecoveryNote> Recovered_;
  bool MergedBefore_ = false;
};
