#include "updater/Engine.h"

#include "platform/ProgramFolder.h"
#include "updater/Removal.h"
#include "updater/Updater.h"
#include "updater/archive/Records.h"
#include "updater/check/Verify.h"
#include "updater/history/HistoryJournal.h"
#include "updater/messages/UpdateErrors.h"
#include "updater/sets/PreparedSet.h"
#include "updater/sets/SetArguments.h"
#include "updater/sets/SetsNearby.h"

// The session behind the front door: the sets made ready, and the Updater
// of the set in hand (kept after its turn, so that the advice under an
// error can measure the files it still holds).
class EngineImpl {
 public:
  EngineImpl(TFileSystem& fs, SetArguments arguments)
      : FileSystem_(fs), Arguments_(std::move(arguments)) {}

  TFileSystem& FileSystem_;
  SetArguments Arguments_;
  std::vector<std::unique_ptr<PreparedSet>> Sets_;
  bool Prepared_ = false;
  std::unique_ptr<Updater> Current_;
  // The first set was opened for a merge ahead of the run.
  bool FirstOpen_ = false;

  std::vector<SetTurn> Turns() const;
  // An Updater for the set of turn, the one in hand from now on.
  Updater& Use(const SetTurn& turn);
  SetReport Turn(const SetTurn& turn, TEngineObserver& observer,
                 const RunOptions& options, bool opened);
  // Deletes the merged set in hand and tells of it.
  void Delete(const SetTurn& turn, SetReport& report,
              TEngineObserver& observer);
};

std::vector<SetTurn> EngineImpl::Turns() const {
  std::vector<SetTurn> turns;
  const std::string& client = Arguments_.Client;
  if (Sets_.empty()) {
    turns.push_back({0, 1, std::string(), UpdatePaths(client)});
    return turns;
  }
  for (size_t k = 0; k < Sets_.size(); ++k)
    turns.push_back(
        {k, Sets_.size(), Sets_[k]->Source().Path, Sets_[k]->Paths(client)});
  return turns;
}

Updater& EngineImpl::Use(const SetTurn& turn) {
  // The one before lets its files go first: each set opens the same client
  // archives, unshared.
  Current_.reset();
  Current_ = std::make_unique<Updater>(FileSystem_, turn.Paths);
  return *Current_;
}

namespace {

IndexShape ShapeOf(int64_t bytes) {
  IndexShape shape;
  shape.Bytes = bytes;
  shape.Records = bytes / int64_t(AnimeInfoRecord::Size);
  shape.Rest = bytes % int64_t(AnimeInfoRecord::Size);
  return shape;
}

// What the turn found on its way, whatever its end.
void Note(const Updater& updater, SetReport& report) {
  report.Recovered = updater.Recovered();
  report.Repairs = updater.Repairs();
  report.MergedBefore = updater.MergedBefore();
  report.HistoryKept = updater.HistoryKept();
  report.HistoryProblem = updater.HistoryProblem();
}

// The error being handled, as the turn's end: a stop asked for, or a
// failure. Called only from a handler.
void NoteError(SetReport& report) {
  report.Error = std::current_exception();
  try {
    throw;
  } catch (const EInterrupted&) {
    report.Outcome = SetReport::TOutcome::Interrupted;
  } catch (...) {
    report.Outcome = SetReport::TOutcome::Failed;
  }
}

}  // namespace

SetReport EngineImpl::Turn(const SetTurn& turn, TEngineObserver& observer,
                           const RunOptions& options, bool opened) {
  Updater& updater = opened ? *Current_ : Use(turn);
  updater.StopRequest = options.Stop;
  updater.OnHistoryWait = [&observer](const std::string& history) {
    observer.HistoryWait(history);
  };
  const TProgressEvent progress =
      SetProgress([&observer](int32_t percent) { observer.Progress(percent); },
                  turn.K, turn.N);
  SetReport report;
  try {
    // A check writes nothing: it opens the client archives for reading.
    if (!opened && !updater.Open(options.Check ? Updater::TAccess::CheckOnly
                                               : Updater::TAccess::Merge)) {
      report.Outcome = SetReport::TOutcome::NoUpdateSet;
      report.Leftovers = updater.Leftovers();
      Note(updater, report);
      return report;
    }
    report.Index = ShapeOf(updater.UpdateIndexBytes());
    report.HistoryKept = updater.HistoryKept();
    // An update index with bytes past its last whole record, or none: a
    // download cut short is likelier than a set made so, and merging it,
    // then deleting it, would lose the rest of the player's download.
    if (!report.Index.Whole()) {
      report.CutShort = true;
      if (!observer.MergeCutShort(turn, report) && !options.Check) {
        report.Outcome = SetReport::TOutcome::Refused;
        Note(updater, report);
        return report;
      }
    }
    // Merged again: it stands beside the earlier merge, whatever that left.
    if (options.Again) {
      updater.Again = true;
    } else if (std::optional<EarlierMergeFound> found =
                   updater.EarlierMerge()) {
      report.HeldAlready = found;
      using TAnswer = TEngineObserver::TAgainAnswer;
      const TAnswer answer = observer.AnswerAgain(turn, *found);
      if (answer == TAnswer::TakeOut && !options.Check) {
        // Its files let go first: the removal takes the client archives.
        Note(updater, report);
        Current_.reset();
        try {
          report.TakenOut =
              MergeRemoval(FileSystem_, UpdatePaths(turn.Paths.Root),
                           FileSystem_.StateFolder())
                  .Remove(found->Number, false, options.Stop);
          report.Outcome = SetReport::TOutcome::TakenOut;
        } catch (const std::exception&) {
          NoteError(report);
        }
        return report;
      }
      updater.Again = answer == TAnswer::MergeAgain;
      if (!updater.Again && !options.Check) {
        report.Outcome = SetReport::TOutcome::Refused;
        Note(updater, report);
        return report;
      }
    }
    if (options.Check) {
      report.Totals = updater.Check(progress);
      report.ReadOnlyArchives = updater.ReadOnlyArchives();
      VerifyReport damage = VerifyArchives(FileSystem_, updater.Paths());
      if (!damage.Clean()) report.Damage = std::move(damage);
      report.Outcome = SetReport::TOutcome::Checked;
    } else {
      updater.Merge(progress);
      report.Totals = updater.Totals();
      report.Outcome = SetReport::TOutcome::Merged;
    }
  } catch (const std::exception&) {
    NoteError(report);
  }
  report.RolledBack = updater.State() == Updater::TState::MergeFailed;
  // Rolled back: the client holds the sets merged before this one.
  if (report.RolledBack && progress)
    observer.Progress(int32_t(turn.K * 100 / turn.N));
  Note(updater, report);
  return report;
}

void EngineImpl::Delete(const SetTurn& turn, SetReport& report,
                        TEngineObserver& observer) {
  Current_->Finish();
  report.UndeletedFiles = Current_->UndeletedFiles();
  report.HistoryProblem = Current_->HistoryProblem();
  observer.SetDeleted(turn, report);
}

SetArguments Engine::Resolve(TFileSystem& fs,
                             const std::vector<std::string>& arguments) {
  return ResolveSetArguments(fs, arguments, ProgramFolder());
}

Engine::Engine(TFileSystem& fs, SetArguments arguments)
    : Impl_(std::make_unique<EngineImpl>(fs, std::move(arguments))) {}

Engine::Engine(TFileSystem& fs, const std::string& client)
    : Engine(fs, [&client] {
        SetArguments a;
        a.Client = client;
        return a;
      }()) {}

Engine::~Engine() = default;

const SetArguments& Engine::Arguments() const { return Impl_->Arguments_; }

void Engine::PrepareSets() {
  if (Impl_->Prepared_) return;
  // Without sets given, the folder's own set: nothing to make ready.
  if (!Impl_->Arguments_.Sets.empty())
    Impl_->Sets_ = ::PrepareSets(Impl_->FileSystem_, Impl_->Arguments_.Sets);
  Impl_->Prepared_ = true;
}

std::vector<SetTurn> Engine::Turns() const { return Impl_->Turns(); }

bool Engine::OpenFirst(TEngineObserver& observer) {
  PrepareSets();
  Impl_->FirstOpen_ = false;
  // A removal cut short first: it merges sets of its own.
  FinishRemoval();
  Updater& updater = Impl_->Use(Impl_->Turns()[0]);
  updater.OnHistoryWait = [&observer](const std::string& history) {
    observer.HistoryWait(history);
  };
  Impl_->FirstOpen_ = updater.Open(Updater::TAccess::Merge);
  return Impl_->FirstOpen_;
}

RunReport Engine::Run(TEngineObserver& observer, const RunOptions& options) {
  PrepareSets();
  const std::vector<SetTurn> turns = Impl_->Turns();
  // Opened ahead for a merge: a check opens its own, for reading.
  const bool opened = Impl_->FirstOpen_ && !options.Check;
  Impl_->FirstOpen_ = false;
  RunReport run;
  bool lastMerged = false;
  // A removal cut short is finished before anything else reads the client
  // archives: it merges sets of its own. Refused, the run merges nothing.
  if (!opened) {
    try {
      if (!options.Check) {
        const RemovalReport finished = FinishRemoval(options.Stop);
        if (finished.What != RemovalReport::TWhat::Nothing)
          observer.RemovalFinished(finished);
      } else {
        // A check cannot tell what a merge would do after the removal.
        TFileSystem& fs = Impl_->FileSystem_;
        HistoryJournal journal(fs);
        try {
          journal.Read(fs.StateFolder(), UpdatePaths(Impl_->Arguments_.Client));
        } catch (const Exception&) {
        }
        if (journal.History())
          if (const HistoryEvent* pending = journal.History()->PendingRemoval())
            throw EUpdateError(TMsg::CheckAfterCutRemoval, {pending->Time});
      }
    } catch (const std::exception&) {
      SetReport report;
      report.Outcome = SetReport::TOutcome::Failed;
      report.Error = std::current_exception();
      observer.SetBegins(turns[0]);
      run.Sets.push_back(report);
      observer.SetEnded(turns[0], run.Sets.back());
      run.Stopped = true;
      for (size_t j = 1; j < turns.size(); ++j)
        run.Left.push_back(turns[j].Source);
      observer.RunEnded(run);
      return run;
    }
  }
  for (const SetTurn& turn : turns) {
    observer.SetBegins(turn);
    run.Sets.push_back(
        Impl_->Turn(turn, observer, options, opened && turn.K == 0));
    SetReport& report = run.Sets.back();
    using TOutcome = SetReport::TOutcome;
    observer.SetEnded(turn, report);
    if (report.Outcome == TOutcome::Merged) {
      run.Merged.push_back(turn.Source);
      // The run's last set is deleted once its end is told.
      if (turn.K + 1 < turn.N)
        Impl_->Delete(turn, report, observer);
      else
        lastMerged = true;
      continue;
    }
    if (report.Outcome == TOutcome::Refused) run.Refused.push_back(turn.Source);
    if (report.Outcome == TOutcome::TakenOut) {
      run.TakenOut.push_back(turn.Source);
      continue;
    }
    const bool asked = options.Stop && options.Stop->load();
    run.Interrupted = report.Outcome == TOutcome::Interrupted || asked;
    // A merge that fails ends the run; a check goes on to the next set.
    const bool failed = report.Outcome == TOutcome::Failed ||
                        report.Outcome == TOutcome::NoUpdateSet;
    if (run.Interrupted || (failed && !options.Check)) {
      run.Stopped = true;
      for (size_t j = turn.K + 1; j < turns.size(); ++j)
        run.Left.push_back(turns[j].Source);
      break;
    }
  }
  observer.RunEnded(run);
  if (lastMerged) Impl_->Delete(turns.back(), run.Sets.back(), observer);
  return run;
}

SetInHand Engine::InHand() {
  SetInHand hand;
  if (!Impl_->Current_) {
    hand.Paths = UpdatePaths(Impl_->Arguments_.Client);
    return hand;
  }
  Updater& u = *Impl_->Current_;
  hand.Paths = u.Paths();
  hand.Ready = u.State() == Updater::TState::Ready;
  hand.RolledBack = u.State() == Updater::TState::MergeFailed;
  // Measured through the files the Updater holds: Windows refuses to open
  // them again while they are held unshared.
  hand.SetBytes = u.UpdateSetBytes();
  return hand;
}

SetsNearby Engine::Nearby() {
  return FindSetsNearby(Impl_->FileSystem_, InHand().Paths);
}

UndoReport Engine::Undo(const std::atomic<bool>* stop) {
  TFileSystem& fs = Impl_->FileSystem_;
  FinishRemoval(stop);
  return HistoryJournal(fs).UndoLast(
      fs.StateFolder(), UpdatePaths(Impl_->Arguments_.Client), stop);
}

RemovalReport Engine::Remove(int64_t number, bool check,
                             const std::atomic<bool>* stop) {
  TFileSystem& fs = Impl_->FileSystem_;
  Impl_->Current_.reset();  // the client archives are taken unshared
  return MergeRemoval(fs, UpdatePaths(Impl_->Arguments_.Client),
                      fs.StateFolder())
      .Remove(number, check, stop);
}

RemovalReport Engine::FinishRemoval(const std::atomic<bool>* stop) {
  TFileSystem& fs = Impl_->FileSystem_;
  Impl_->Current_.reset();
  return MergeRemoval(fs, UpdatePaths(Impl_->Arguments_.Client),
                      fs.StateFolder())
      .FinishCutShort(stop);
}

int64_t Engine::NumberOfSet() {
  PrepareSets();
  const SetTurn turn = Impl_->Turns()[0];
  Updater& updater = Impl_->Use(turn);
  std::optional<EarlierMergeFound> found;
  if (updater.Open(Updater::TAccess::CheckOnly)) found = updater.EarlierMerge();
  const std::string history = updater.HistoryPath();
  Impl_->Current_.reset();
  if (!found || found->Number <= 0 || !found->Elsewhere.empty())
    throw EUpdateError(TMsg::RemovalSetNotFound,
                       {turn.Paths.UpdateIndex(), history});
  return found->Number;
}

ForgetReport Engine::Forget() {
  TFileSystem& fs = Impl_->FileSystem_;
  FinishRemoval();
  return HistoryJournal(fs).ForgetCutShort(
      fs.StateFolder(), UpdatePaths(Impl_->Arguments_.Client));
}

HistoryListing Engine::History() {
  TFileSystem& fs = Impl_->FileSystem_;
  HistoryJournal journal(fs);
  journal.Read(fs.StateFolder(), UpdatePaths(Impl_->Arguments_.Client));
  return {*journal.History(), journal.Root(), journal.Path()};
}

VerifyReport Engine::Verify() {
  return VerifyArchives(Impl_->FileSystem_,
                        UpdatePaths(Impl_->Arguments_.Client));
}
