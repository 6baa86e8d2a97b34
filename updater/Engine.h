// The engine's front door: a session on one client folder. It merges (or
// checks) the update sets of a run in turn, undoes the last merge, gives up
// a pass or undo cut short, reads the history and verifies the archives.
// Each returns a report of plain values; progress, waits and the questions
// a merge asks go to an observer that the front end gives. The front ends
// turn reports and observer events into text: no engine code prints, and
// nothing here names a window or a console.
//
// A front end runs it like this:
//
//   Engine engine(fs, Engine::Resolve(fs, args));  // ESetArgument
//   engine.PrepareSets();     // zips checked and unpacked, all first
//   RunReport run = engine.Run(observer, options);
//
// The headers this one includes are the only ones of the engine that the
// front ends can include: the build gives them no other.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "updater/archive/Paths.h"
#include "updater/check/Findings.h"
#include "updater/history/EarlierMergeFound.h"
#include "updater/history/LeftoverDeletion.h"
#include "updater/history/MergeHistory.h"
#include "updater/history/RecoveryNote.h"
#include "updater/history/RemovalReport.h"
#include "updater/history/UndoReports.h"
#include "updater/pass/MergeTotals.h"
#include "updater/sets/SetSource.h"

// Which set of a run a report or a question is about.
struct SetTurn {
  size_t K = 0, N = 1;  // set k (from 0) of n
  // The argument it came from (a folder or a zip), as given; empty for
  // the client folder's own set.
  std::string Source;
  UpdatePaths Paths;  // its files and the client's
};

// The update index as a set's Open found it. Bytes past its last whole
// record, or no record at all, mean a download cut short: a merge takes
// the whole records only.
struct IndexShape {
  int64_t Bytes = 0, Records = 0, Rest = 0;
  bool Whole() const { return Records > 0 && Rest == 0; }
};

// One set's turn in a run, as it ended.
struct SetReport {
  enum class TOutcome {
    NoUpdateSet,  // no update index: nothing opened (see Leftovers)
    Refused,      // cut short, or held already, and not to be merged
    Checked,      // walked without writing
    Merged,       // the merge stands (and, once told, its set is deleted)
    TakenOut,     // held already, and its merge taken out as asked (see
                  // TakenOut): the set itself is left where it lies
    Interrupted,  // stopped as asked: rolled back
    Failed,       // Error says why; the client as it was (see RolledBack)
  };
  TOutcome Outcome = TOutcome::Failed;
  IndexShape Index;
  // The update index is cut short (asked; see Index).
  bool CutShort = false;
  // A merge the client's history holds of this set (asked; empty when
  // none, and when the run merges every set again).
  std::optional<EarlierMergeFound> HeldAlready;
  // The removal of the merge HeldAlready names, when the answer asked for
  // it (TakenOut).
  std::optional<RemovalReport> TakenOut;
  // What Open found left of a merged set and deleted (a check: would).
  LeftoverDeletion Leftovers;
  // What the start of the pass finished first (a check: would), and the
  // torn index tails cut off (would be).
  std::vector<RecoveryNote> Recovered;
  std::vector<TornTail> Repairs;
  MergeTotals Totals;
  // The set was merged already, by a pass that ended before its set was
  // deleted: nothing appended.
  bool MergedBefore = false;
  bool HistoryKept = false;
  // The first error that kept the history from being read or written in
  // this turn (the turn went on without it); null when none.
  std::exception_ptr HistoryProblem;
  // A check: the client archives a merge could not open, being read-only,
  // and damage that verify finds (a merge appends after it and leaves it).
  std::vector<std::string> ReadOnlyArchives;
  std::optional<VerifyReport> Damage;
  // Once the set is deleted: the update files that could not be.
  std::vector<ErrorDetail> UndeletedFiles;
  // Interrupted and Failed: the error raised.
  std::exception_ptr Error;
  // Failed in the pass: its appended bytes were cut off again, the client
  // as it was before this set.
  bool RolledBack = false;
};

// A run of several sets, as it ended.
struct RunReport {
  // Sources of the sets merged (or checked whole), and of those left
  // after a stop; Stopped by a failure or an interrupt.
  std::vector<std::string> Merged, Refused, Left;
  // Sources of the sets whose earlier merge was taken out, as asked.
  std::vector<std::string> TakenOut;
  bool Stopped = false;
  bool Interrupted = false;     // the stop was asked for
  std::vector<SetReport> Sets;  // one per set whose turn came
};

struct RunOptions {
  // A check: walks every set as a merge would, writing nothing.
  bool Check = false;
  // Every set merged again although the history holds it (and not asked
  // about); cut-short sets are still asked about.
  bool Again = false;
  // Once it is true, the pass stops at a safe point and rolls back.
  const std::atomic<bool>* Stop = nullptr;
};

// What a run tells as it goes. Every call is made on the run's thread.
class TEngineObserver {
 public:
  virtual ~TEngineObserver() = default;
  // The whole run's progress, 0 to 100 (each set its share).
  virtual void Progress(int32_t /*percent*/) {}
  // The history is held by another run; the turn waits a few seconds.
  virtual void HistoryWait(const std::string& /*historyPath*/) {}
  // A removal cut short was finished (or given up) before the run's sets.
  virtual void RemovalFinished(const RemovalReport&) {}
  // A set's turn begins.
  virtual void SetBegins(const SetTurn&) {}
  // The questions before a set is merged: true to merge it all the same.
  // so_far: the turn's report as it stands (Index, HistoryKept). In a
  // check the set is walked whatever the answer; the answer to the second
  // says whether it is walked as a merge asked again.
  virtual bool MergeCutShort(const SetTurn&, const SetReport& /*so_far*/) {
    return false;
  }
  virtual bool MergeAgain(const SetTurn&, const EarlierMergeFound&) {
    return false;
  }
  // The same question with a third answer: take that earlier merge out
  // (offered where it can be: Undoable, numbered, in this folder's
  // history). By default MergeAgain's answer.
  enum class TAgainAnswer { Leave, MergeAgain, TakeOut };
  virtual TAgainAnswer AnswerAgain(const SetTurn& turn,
                                   const EarlierMergeFound& found) {
    return MergeAgain(turn, found) ? TAgainAnswer::MergeAgain
                                   : TAgainAnswer::Leave;
  }
  // A set's turn ended; a merged set is deleted after this.
  virtual void SetEnded(const SetTurn&, const SetReport&) {}
  // The run ended: every set's turn came, or a stop. The run's last set,
  // when merged, is deleted after this (the player sees the completion
  // first).
  virtual void RunEnded(const RunReport&) {}
  // A merged set deleted: report's UndeletedFiles and HistoryProblem as
  // they are now.
  virtual void SetDeleted(const SetTurn&, const SetReport&) {}
};

// The history as read: its events, the client folder it was read for and
// the file.
struct HistoryListing {
  MergeHistory History;
  std::string Root, Path;
};

// The set in hand (the one opened last), for the advice under an error.
struct SetInHand {
  UpdatePaths Paths;
  bool Ready = false;       // opened, nothing merged yet
  bool RolledBack = false;  // a merge failed and was rolled back
  int64_t SetBytes = 0;     // the bytes of its update files held open
};

class EngineImpl;

class Engine {
 public:
  // The sets that the arguments name (see SetArguments.h); raises
  // ESetArgument for one that names nothing to work on.
  static SetArguments Resolve(TFileSystem& fileSystem,
                              const std::vector<std::string>& arguments);

  // A session on the client folder of arguments, with its sets (none: the
  // folder's own set).
  Engine(TFileSystem& fileSystem, SetArguments arguments);
  explicit Engine(TFileSystem& fileSystem, const std::string& client = ".");
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const SetArguments& Arguments() const;
  // Checks every zip whole and unpacks it, and takes every folder as it
  // lies, before any set is opened (see PreparedSet.h); raises at the
  // first that fails, leaving nothing unpacked. Idempotent.
  void PrepareSets();
  // The sets' turns, in order (one for the folder's own set).
  std::vector<SetTurn> Turns() const;

  // Opens the first set for a merge ahead of the run, so that its files are
  // held from the start; false when it has no update set. Raises what
  // opening raises. A run then takes it as it is.
  bool OpenFirst(TEngineObserver& observer);
  // Each set in turn: opened, asked about when cut short or held already,
  // then merged (or walked). A failure or an interrupt ends the run; a
  // refusal and a check's findings go on to the next set.
  RunReport Run(TEngineObserver& observer, const RunOptions& options);
  SetInHand InHand();
  // Where an update set may lie, when the set in hand's folder (before
  // any is opened: the client folder) holds none.
  SetsNearby Nearby();

  // Removes the last merge recorded and not undone (see HistoryJournal.h),
  // once a removal cut short is finished.
  UndoReport Undo(const std::atomic<bool>* stop = nullptr);
  // Takes out the merge numbered so in the history's list (see
  // updater/Removal.h): the merges after it are laid again without it. A
  // check writes nothing and says what would move.
  RemovalReport Remove(int64_t number, bool check,
                       const std::atomic<bool>* stop = nullptr);
  // The number of the merge of the run's first set (a folder or zip given,
  // else the client folder's own) that the client holds, found by its
  // content as a merge of it asks (see EarlierMergeFound). Raises
  // RemovalSetNotFound when there is none, and what opening raises.
  int64_t NumberOfSet();
  // Finishes a removal the history records as cut short (see
  // updater/Removal.h); What is Nothing when there is none.
  RemovalReport FinishRemoval(const std::atomic<bool>* stop = nullptr);
  // Gives up the pass or undo the history records as cut short, once a
  // removal cut short is finished (its own passes are settled by it).
  ForgetReport Forget();
  // The client's history, read and let go.
  HistoryListing History();
  // Checks every record of the four client archives.
  VerifyReport Verify();

 private:
  std::unique_ptr<EngineImpl> Impl_;
};
