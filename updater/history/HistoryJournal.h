// The history of a client's merges as one run keeps it, for a merge and an
// undo alike: the one owner of the history file (held while open, read,
// appended to, taken up from another folder by content), and of what the
// history leaves to finish (the recovery before a pass, an undo cut short).
//
// For a merge it is opened with the eight files, read to finish first what
// an earlier run left unfinished, and written around the run's pass.
// Writing it never fails a merge: a history that cannot be kept is given up
// for the run (Problem says why), and the merge goes on as it would
// without one. An undo and a forget need it written: they raise instead.
#pragma once

#include <atomic>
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
#include "updater/history/RecoveryNote.h"
#include "updater/history/UndoReports.h"

class HistoryFile;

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

class HistoryJournal {
 public:
  explicit HistoryJournal(TFileSystem& fileSystem);
  ~HistoryJournal();
  HistoryJournal(const HistoryJournal&) = delete;
  HistoryJournal& operator=(const HistoryJournal&) = delete;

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

  // The history of the client folder at paths, kept in folder, read and
  // let go (History, Path and Root tell it). Raises what locating and
  // reading raise: NoHistoryFolder when folder is empty, the open errors.
  void Read(const std::string& folder, const UpdatePaths& paths);
  // The client folder's full path, as the history knows it; empty before
  // a history is found.
  const std::string& Root() const;

  // Removes the last merge recorded and not yet undone: cuts the client
  // archives back to where it found them, top down, each cut flushed. Only
  // while they still end where that merge left them, on the client it was
  // made on; the undo is recorded before the first cut, so that one cut
  // short is finished by the next run (this, or a merge). Holds the four
  // client archives unshared meanwhile. Refuses with an EUpdateError that
  // says why, touching nothing; raises the open and write errors. Once
  // *stop is true (stop may be null) it raises EUndoInterrupted: before the
  // first cut, having changed nothing; after it, between two cuts, leaving
  // the rest to the next run.
  UndoReport UndoLast(const std::string& folder, const UpdatePaths& paths,
                      const std::atomic<bool>* stop = nullptr);
  // Gives up the pass or undo that the history records as cut short:
  // records that it is settled, touching no archive, so that merges and
  // undos go on from the archives as they are. What it appended stays.
  // Nothing when the history records none. Raises the history's open and
  // write errors.
  ForgetReport ForgetCutShort(const std::string& folder,
                              const UpdatePaths& paths);

  // For a removal of a merge not the last (see updater/Removal.h): the
  // history of the client folder at paths, kept in folder, opened to
  // append and held until Close (History, Path tell it). Raises the open
  // errors, NoHistoryFolder when folder is empty.
  void OpenToRecord(const std::string& folder, const UpdatePaths& paths);
  // The folder's identity, as the history is keyed by it.
  const std::string& FolderIdentity() const;
  // The removal's lines: its start (before its first cut), its end (every
  // saved set merged again), or its giving up (before its first cut). Each
  // is flushed; a failure raises and records nothing.
  void RecordRemoval(const HistoryEvent& remove);
  void RecordRemovalEnd();
  void RecordRemovalGivenUp();

 private:
  // The plan for what history leaves unfinished, on this client.
  RecoveryPlan Plan(const MergeHistory& history, const TPresentSet& present,
                    const ClientArchives& client, const TProvePass& prove);
  void RequireWritable() const;
  // The history of root in folder, found (not yet opened); raises.
  void Locate(const std::string& folder, const std::string& root);
  // Where this folder's own history holds nothing, takes up one found by
  // the content of the client archives for which here holds (see
  // HistoryByContent.h). Raises the errors of taking it up.
  bool TakeUp(const ClientArchives& client,
              const std::function<bool(const MergeHistory&)>& here, bool write);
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
