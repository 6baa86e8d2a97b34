// What a run does about the history before it merges or undoes: pure
// decisions from what the history says, the update set present and what
// the client archives are found to hold. No file is touched here.
//
// Every decision that takes bytes for the tool's own (to cut them, to
// call a pass ended, to delete a set) rests on content: a pass replayed
// against the archives (PassProof), the fingerprints of the client, the
// content hashes a line recorded. Sizes only say where to look.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "updater/history/MergeHistory.h"
#include "updater/messages/Messages.h"
#include "updater/pass/PassReplay.h"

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

// Whether the system has started again since a pass or undo began: only
// then can writes not yet on the device have been lost or garbled (a kill
// leaves every write with the system). Told by the system's run, which the
// wall clock cannot move; unknown where the line or the system gives none.
enum class TBoot { Same, Restarted, Unknown };
TBoot BootSince(bool recorded, uint64_t then, const std::string& now);
// The hash a line records of the system's run.
uint64_t BootHash(const std::string& identity);

// Both identities hold content sums of one construction.
bool SumsComparable(const SetIdentity& a, const SetIdentity& b);
// Two identities of update sets are one set: the same content (the hashes
// of its four files, where both have them of one construction), else the
// same sizes and index.
bool SameSet(const SetIdentity& recorded, const SetIdentity& present);

// What a run found, for the plans to decide on.
struct RecoveryFacts {
  // The update set present (its content hashes where the run took them).
  SetIdentity Present;
  FourSizes Now;  // the client archives' sizes
  // The present set's pass replayed from the last merge's start (see
  // PassReplay.h); null when not yet known. And the same pass over its
  // first animations alone, as many as Proof finds whole animation records
  // of (null when not yet known).
  const PassProof* Proof = nullptr;
  const PassProof* PartProof = nullptr;
  TSameClient SameClient;
  // Since the pass or undo pending began.
  TBoot Boot = TBoot::Unknown;
  // For an undo cut short: each archive that still ends where the merge it
  // undoes ended holds that merge's bytes there, by the content hashes the
  // undo recorded (an undo of an earlier version recorded none: then by
  // their sizes alone).
  PerArchive<bool> UncutHeld;
};

struct RecoveryPlan {
  enum class TAction {
    Merge,            // nothing to finish first
    NeedFigures,      // call again with the present set's pass replayed from
                      // the last merge's start (Facts.Proof)
    NeedPartFigures,  // call again with that pass up to the set's record
                      // Records replayed too (Facts.PartProof)
    CutBack,          // cut the archives to CutTo (they may be there), record
                      // that, then merge
    Settle,           // a cut pass left nothing in the archives (they were
                      // restored to before it since): record that, then merge
    DeleteOnly,       // the set is merged already: delete it, append nothing
    RecordEnd,        // the cut pass is whole on disk (anything after it
                      // another program's): record its end (End), then as
                      // DeleteOnly
    FinishUndo,       // cut the archives to CutTo, record the undo, plan again
    Continue,  // the cut pass's animations up to the set's record Records
               // are whole, and another program's bytes follow: record
               // the pass settled, then merge the set's records from
               // Records on after those bytes
    Refuse,
  };
  TAction Action = TAction::Merge;
  FourSizes CutTo;
  FourSizes End;        // for RecordEnd
  int64_t Records = 0;  // for NeedPartFigures and Continue
  // The proof found bytes of the cut pass in the client (see PassProof).
  bool FoundBytes = false;
  int64_t Time = 0;  // when the pass or undo to finish began
  Refusal Refused;
};

// A cut pass is cut back only on the client it began on, only with its own
// set present, and only when the archives are that pass cut at one of its
// moments (by a kill; after a restart, or where it cannot be told, by a
// power cut too). A pass whose every byte stands has ended, whatever was
// appended after it; one whose first animations stand whole, with another
// program's bytes after them, goes on with the rest after those bytes. Bytes
// of anything else past it are never cut: the run refuses. A pass that ended
// before its set was deleted makes the set be deleted, not merged again, while
// its bytes are there, whatever was appended after them.
RecoveryPlan PlanRecovery(const MergeHistory& history,
                          const RecoveryFacts& facts);

struct UndoPlan {
  enum class TAction { Undo, FinishUndo, Refuse };
  TAction Action = TAction::Refuse;
  const MergeRecord* Merge = nullptr;  // for Undo
  FourSizes From, To;                  // cut from and to
  int64_t Time = 0;                    // of the undo to finish
  Refusal Refused;
};

// endHeld: the client archives hold, at the undoable merge's end sizes,
// the content its end line recorded (true where it recorded none). An
// undo cut short is finished only where the archives are what its cuts,
// top down, leave: some top ones cut, the others still holding the
// merge's bytes.
UndoPlan PlanUndo(const MergeHistory& history, const RecoveryFacts& facts,
                  bool endHeld);
