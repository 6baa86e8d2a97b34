// What an undo of the last merge, and the giving up of a pass or undo cut
// short, did: as the front ends tell it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "updater/archive/Archives.h"
#include "updater/history/HistoryLine.h"

struct UndoReport {
  // An undo cut short was finished (and no other merge undone); else the
  // merge that began at Time was undone.
  bool FinishedCutUndo = false;
  int64_t Time = 0;    // when that merge or undo began
  FourSizes From, To;  // the client archives' sizes before and after
  SetIdentity Set;     // the undone merge's update set
  std::string HistoryPath;
  // The line saying the undo ended could not be written (the next run
  // finishes the undo again, changing nothing); null when it was.
  std::exception_ptr HistoryProblem;
};

struct ForgetReport {
  enum class TWhat { Nothing, CutMerge, CutUndo } What = TWhat::Nothing;
  int64_t Time = 0;  // when the pass or undo given up began
  // The client archives now and where that pass began (or the undo was to
  // cut to); KnownSizes false when they could not be read.
  bool KnownSizes = false;
  FourSizes Now, Start;
  std::string HistoryPath;
};
