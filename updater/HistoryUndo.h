// The merge history as the command-line tool offers it: read it, and undo
// the last merge it records.
#pragma once

#include <exception>
#include <string>

#include "platform/Stream.h"
#include "updater/HistoryFile.h"
#include "updater/Paths.h"

// The history of the client folder in historyFolder (empty: the system
// names none; EUpdateError). Reads it, if there is one, and lets it go.
std::unique_ptr<HistoryFile> ReadHistoryOf(TFileSystem& fileSystem,
                                           const UpdatePaths& paths,
                                           const std::string& historyFolder);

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

// Removes the last merge recorded and not yet undone: cuts the client
// archives back to where it found them, top down, each cut flushed. Only
// while they still end where that merge left them; an undo is recorded
// before the first cut, so that one cut short is finished by the next run
// (this, or a merge). Holds the four client archives unshared meanwhile.
// Refuses with an EUpdateError that says why, touching nothing; raises the
// open and write errors.
UndoReport UndoLastMerge(TFileSystem& fileSystem, const UpdatePaths& paths,
                         const std::string& historyFolder);
