#pragma once

#include <cstdint>

#include "updater/archive/Archives.h"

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
