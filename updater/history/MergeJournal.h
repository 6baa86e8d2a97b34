// The merge history of the client as one run keeps it: opened with the
// eight files, read to finish first what an earlier run left unfinished,
// and written around the run's pass. Writing it never fails a merge: a
// history that cannot be kept is given up for the run (Problem says why),
// and the merge goes on as it would without one.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "updater/archive/ClientArchives.h"
#include "updater/archive/Paths.h"
#include "updater/history/HistoryLine.h"
#include "updater/history/Recovery.h"

class HistoryFile;

// What the start of a merge did (or, for a check, would do) to finish what
// the history says an earlier run left unfinished.
struct RecoveryNote {
  enum class TKind {
    CutBack,       // a pass cut short: its appended bytes were cut off
    Settled,       // a pass cut short, none of whose bytes were left (the
                   // archives were put back to before it): nothing cut
    MergedBefore,  // a pass that ended before its set was deleted: the set
                   // is deleted, nothing appended
    EndRecorded,   // a pass cut short after its last byte (anything after
                   // it another program's): its end recorded, then as
                   // MergedBefore
    UndoFinished,  // an undo cut short: finished
    Completed,     // a merge of the set's first part (a download cut
                   // short): completed with the rest
    Continued,     // a pass cut short after its first animations, whole,
                   // and something else appended after it (kept): the
                   // merge goes on with the rest after those bytes
  };
  TKind Kind;
  int64_t Time;  // when that pass or undo began
  // The client archives' sizes before and after (for EndRecorded, To is
  // where that merge ended: anything past it is another program's).
  FourSizes From, To;
  // For Completed and Continued: the animations that merge merged (the
  // rest follow).
  int64_t Records = 0;
};

// The pass of the present set that a merge record describes (its start,
// its first record, its buffers), replayed against the client archives
// without writing (see PassReplay.h); up to the record `records` of the
// set's index when that is not negative. Only the pass can tell.
using TProvePass =
    std::function<PassProof(const MergeRecord& merge, int64_t records)>;

// The update set present, as the plans need it: its identity, with its
// content hashes (of the construction sum) taken the first time they are
// asked for.
using TPresentSet =
    std::function<const SetIdentity&(bool withContent, TSum sum)>;

class MergeJournal {
 public:
  explicit MergeJournal(TFileSystem& fileSystem);
  ~MergeJournal();
  MergeJournal(const MergeJournal&) = delete;
  MergeJournal& operator=(const MergeJournal&) = delete;

  // The history of the client folder root, kept in folder (empty: none is
  // kept). Read; for a merge (toAppend) also opened to append, created if
  // missing. One that cannot be written is still read: what it says of a
  // run cut short must not be passed over. One that is there but cannot be
  // read (HistoryUnreadable), or stays held by another run for a few
  // seconds (HistoryHeld; OnWait is told when the wait begins), is refused:
  // it raises, and the run changes nothing. One that cannot be there (no
  // folder named; a file in the place of its folder) or cannot be created
  // is no failure: Problem says why, and the run goes on without it. One
  // found by the content of the client archives is taken up next (see
  // TakeUpFoundByContent).
  void Open(const std::string& folder, const std::string& root, bool toAppend);
  // Where the folder's own history holds nothing, takes up one found by
  // the content of the client archives whose unfinished event this client
  // is proven to hold (see HistoryByContent.h): the bytes of its pass (with
  // the present set, replayed by prove), or the archives as its undo
  // leaves them. Opened only to read, it reads that one where it lies. A
  // failure to take it up leaves it where it is, followed only to read.
  void TakeUpFoundByContent(const ClientArchives& client,
                            const TPresentSet& present,
                            const TProvePass& prove);
  // Called with the history's path when Open finds it held and begins to
  // wait for it.
  std::function<void(const std::string& path)> OnWait;
  // Lets the file go; nothing more is recorded in this run.
  void Close();
  // Whether the history is followed (and, once opened to append, written)
  // in this run.
  bool Kept() const { return File_ != nullptr; }
  // The history file, once Open has found it; empty otherwise.
  const std::string& Path() const { return Path_; }
  // The first error that kept the history from being read or written in
  // this run; null when none.
  std::exception_ptr Problem() const { return Problem_; }
  // What the history says, as Open read it; null when none is followed.
  const MergeHistory* History() const;
  // The other histories in the state folder, read whole (see
  // OtherHistories); none when no history is followed.
  std::vector<std::pair<std::string, MergeHistory>> OtherHistories() const;

  // Finishes what the history says an earlier run left unfinished, on the
  // client archives of the present set, before this run's pass: appends
  // to notes what it did (or, without write, what a merge would do) and
  // returns the plan that ends it. A plan to cut back or finish an undo
  // is carried out only with write, and only while the history can be
  // written (else HistoryUnwritable). Refusals raise their error; so does a
  // note of what was finished that cannot be written
  // (HistoryNoteUnwritable): the merge stops there, and the history still
  // tells the next run what to finish.
  // again: the set is to be merged again all the same (a merge of it
  // that ended stands, and does not make this one append nothing).
  RecoveryPlan Recover(const TPresentSet& present, const ClientArchives& client,
                       const UpdatePaths& paths, const TProvePass& prove,
                       bool write, bool again,
                       std::vector<RecoveryNote>& notes);

  // The start line of a pass, before its first byte is appended: the set,
  // where the archives begin, the client they are, the system's run, the
  // pass's buffers and the first record of the set it merges.
  void RecordStart(const SetIdentity& set, const ClientArchives& client,
                   const FourSizes& start, const FourSizes& buffers,
                   int64_t firstRecord);
  // The end line: where the pass left the archives, their content there,
  // and the set's content sums when taken (sums.HasContent).
  void RecordEnd(const ClientArchives& client, const FourSizes& end,
                 const SetIdentity& sums = SetIdentity());
  // A pass rolled back: its start line taken back, as if it never began.
  void ForgetStart();
  // The update set deleted.
  void RecordDeleted();

 private:
  // The plan for what history leaves unfinished, on this client.
  RecoveryPlan Plan(const MergeHistory& history, const TPresentSet& present,
                    const ClientArchives& client, const TProvePass& prove);
  void RequireWritable() const;
  // Runs open, waiting while another run holds the history.
  void Patiently(const std::function<void()>& open);
  static bool HeldError(const std::exception_ptr& error);
  // Records an event; a failure gives up the history for this run, first
  // cutting it back to cutTo (when not negative).
  void Record(HistoryEvent event, int64_t cutTo);
  void GiveUp(int64_t cutTo);

  TFileSystem& FileSystem_;
  std::unique_ptr<HistoryFile> File_;  // null: no history in this run
  bool Writable_ = false;              // else File_ was only read
  std::exception_ptr Problem_;
  std::string Path_;
  int64_t StartMark_ = -1;  // the history's length before the start line
};
