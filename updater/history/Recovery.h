// What a run does about the history before it merges or undoes: pure
// decisions from what the history says, the update set present and the
// client archives' sizes now. No file is touched here.
#pragma once

#include <cstdint>
#include <functional>

#include "updater/history/MergeHistory.h"

// Why a run refuses to go on, and what it found: the first client archive
// that is out of bounds, its size, and the sizes it had to be between.
struct Refusal {
  enum class TWhy {
    None,
    CutMergeOutOfBounds,  // a cut pass, its own set present
    CutMergeShrunk,       // a cut pass, an archive below where it began
    CutMergeOtherSet,     // a cut pass of another update set
    CutMergeOtherClient,  // a cut pass, on archives not those it began on
    CutUndoOutOfBounds,
    CutUndoOtherClient,
    NothingToUndo,
    UndoAfterCutMerge,  // an undo asked while a cut pass awaits completion
    UndoMovedOn,        // the archives moved since the merge to undo
    UndoOtherClient,    // the archives are not those the merge was made on
  };
  TWhy Why = TWhy::None;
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

struct RecoveryPlan {
  enum class TAction {
    Merge,        // nothing to finish first
    NeedFigures,  // call again with what the present set adds
    CutBack,      // cut the archives to CutTo (they may be there), record
                  // that, then merge
    Settle,       // a cut pass left nothing in the archives (they were
                  // restored to before it since): record that, then merge
    DeleteOnly,   // the set is merged already: delete it, append nothing
    FinishUndo,   // cut the archives to CutTo, record the undo, plan again
    Refuse,
  };
  TAction Action = TAction::Merge;
  FourSizes CutTo;
  int64_t Time = 0;  // when the pass or undo to finish began
  Refusal Refused;
};

// figures: the bytes a merge of the present set appends to each archive
// (what --check reports), or null when not yet known. A cut pass is cut
// back only on the client it began on, and only by what is provably its
// own: all it could have appended when its set is present; otherwise what
// nothing reachable from the animation index points at (no whole record of
// that index past where the pass began: the pass writes it last).
RecoveryPlan PlanRecovery(const MergeHistory& history,
                          const SetIdentity& present, const FourSizes& now,
                          const FourSizes* figures,
                          const TSameClient& sameClient = nullptr);

struct UndoPlan {
  enum class TAction { Undo, FinishUndo, Refuse };
  TAction Action = TAction::Refuse;
  const MergeRecord* Merge = nullptr;  // for Undo
  FourSizes From, To;                  // cut from and to
  int64_t Time = 0;                    // of the undo to finish
  Refusal Refused;
};

UndoPlan PlanUndo(const MergeHistory& history, const FourSizes& now,
                  const TSameClient& sameClient = nullptr);
