// What a run does about the history before it merges or undoes: pure
// decisions from what the history says, the update set present and the
// client archives' sizes now. No file is touched here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "updater/history/MergeHistory.h"
#include "updater/messages/Messages.h"

// Why a run refuses to go on, and what it found: the first client archive
// that is out of bounds, its size, and the sizes it had to be between.
struct Refusal {
  // The message that tells it, one of the refusal rows of Messages.def
  // (their texts say what each means); none when the run goes on.
  std::optional<TMsg> Why;
  int64_t Time = 0;           // when the pass or undo concerned began
  bool NamesArchive = false;  // Archive is the one found out of bounds
  TArchive Archive = TArchive::Animeinfo;
  int64_t Found = 0, Least = 0, Most = 0;
};

// Whether the client archives are those a pass or undo began on: their
// fingerprint at the sizes it recorded is the one it recorded (see
// ClientFingerprint). Asked only of records that carry one.
using TSameClient =
    std::function<bool(const FourSizes& at, uint64_t fingerprint)>;

// A pass of the present set held against the client archives from a
// start: what it appends to each archive, and how many of the bytes past
// the start each archive now holds are those (counted from the start, up
// to the first that differs).
struct PassProof {
  FourSizes Appended;
  FourSizes Matched;
};

// Whether the system may have restarted since `time` (a power cut, which
// can lose or garble writes not yet on the device): systemStart is when
// the system last started, 0 when unknown (then it may have).
bool MayHaveRestartedSince(int64_t time, int64_t systemStart);

struct RecoveryPlan {
  enum class TAction {
    Merge,        // nothing to finish first
    NeedFigures,  // call again with the present set held against the
                  // archives from the last merge's start (PassProof)
    CutBack,      // cut the archives to CutTo (they may be there), record
                  // that, then merge
    Settle,       // a cut pass left nothing in the archives (they were
                  // restored to before it since): record that, then merge
    DeleteOnly,   // the set is merged already: delete it, append nothing
    RecordEnd,    // the cut pass is whole on disk (something else appended
                  // after it): record its end (End), then as DeleteOnly
    FinishUndo,   // cut the archives to CutTo, record the undo, plan again
    Refuse,
  };
  TAction Action = TAction::Merge;
  FourSizes CutTo;
  FourSizes End;     // for RecordEnd
  int64_t Time = 0;  // when the pass or undo to finish began
  Refusal Refused;
};

// proof: the present set held against the archives from the last merge's
// start, or null when not yet known. A cut pass is cut back only on the
// client it began on, only with its own set present, and only where every
// byte past its start is its own by content. After a possible restart
// (systemStart), its writes not yet on the device may have been lost or
// garbled: then anything within what it appends counts as its own. Bytes
// of anything else past it are never cut: the run refuses, unless the
// whole pass lies before them, which makes it a merge that ended. A pass
// that ended before its set was deleted makes the set be deleted, not
// merged again, while its bytes are there (by content), whatever was
// appended after them.
RecoveryPlan PlanRecovery(const MergeHistory& history,
                          const SetIdentity& present, const FourSizes& now,
                          const PassProof* proof,
                          const TSameClient& sameClient = nullptr,
                          int64_t systemStart = 0);

struct UndoPlan {
  enum class TAction { Undo, FinishUndo, Refuse };
  TAction Action = TAction::Refuse;
  const MergeRecord* Merge = nullptr;  // for Undo
  FourSizes From, To;                  // cut from and to
  int64_t Time = 0;                    // of the undo to finish
  Refusal Refused;
};

// An undo cut short is finished only where each archive is where the undo
// left it or still where the merge ended (no restart since), or anywhere
// between the two (after a possible restart, which may have lost a cut).
UndoPlan PlanUndo(const MergeHistory& history, const FourSizes& now,
                  const TSameClient& sameClient = nullptr,
                  int64_t systemStart = 0);
