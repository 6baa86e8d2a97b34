// What a removal of a merge (the last or any other) did, or a check says it
// would do: as the front ends tell it.
#pragma once

#include <cstdint>
#include <string>

#include "updater/archive/Archives.h"
#include "updater/history/UndoReports.h"

struct RemovalReport {
  enum class TWhat {
    Nothing,       // no removal was cut short (FinishCutShort)
    TookOut,       // the merge is out, the merges after it laid again
    WouldTakeOut,  // a check: nothing changed
    UndidLast,     // the merge was the last: an undo (see Undo)
    Finished,      // a removal cut short was finished
    GivenUp,       // a removal cut short before it moved anything was given up
  };
  TWhat What = TWhat::Nothing;
  int64_t Number = 0;     // the merge's number in --history
  int64_t Time = 0;       // when it began (for Finished, GivenUp: the removal)
  FourSizes From, To;     // the client archives' sizes before and after
  int64_t BytesCut = 0;   // the merge's own bytes
  int64_t LaidAgain = 0;  // the merges after it
  int64_t BytesLaid = 0;  // their bytes, read back and merged again
  std::string SavedIn;    // where they are saved meanwhile
  UndoReport Undo;        // for UndidLast
  std::string HistoryPath;
};
