// The merge history as the command-line tool offers it: read it, undo the
// last merge it records, and give up a pass or undo cut short.
#pragma once

#include <atomic>
#include <exception>
#include <string>

#include "platform/Stream.h"
#include "updater/archive/Paths.h"
#include "updater/history/HistoryFile.h"
#include "updater/history/UndoReports.h"

// The history of the client folder in historyFolder (empty: the system
// names none; EUpdateError). Reads it, if there is one, and lets it go.
std::unique_ptr<HistoryFile> ReadHistoryOf(TFileSystem& fileSystem,
                                           const UpdatePaths& paths,
                                           const std::string& historyFolder);

// Removes the last merge recorded and not yet undone: cuts the client
// archives back to where it found them, top down, each cut flushed. Only
// while they still end where that merge left them, on the client it was
// made on; an undo is recorded before the first cut, so that one cut short
// is finished by the next run (this, or a merge). Holds the four client
// archives unshared meanwhile. Refuses with an EUpdateError that says why,
// touching nothing; raises the open and write errors. Once *stop is true
// (stop may be null) it raises EUndoInterrupted: before the first cut,
// having changed nothing; after it, between two cuts, leaving the rest to
// the next run.
UndoReport UndoLastMerge(TFileSystem& fileSystem, const UpdatePaths& paths,
                         const std::string& historyFolder,
                         const std::atomic<bool>* stop = nullptr);

// Gives up the pass or undo that the history records as cut short: records
// that it is settled, touching no archive, so that merges and undos go on
// from the archives as they are. What it appended stays. Nothing when the
// history records none. Raises the history's open and write errors.
ForgetReport ForgetCutShort(TFileSystem& fileSystem, const UpdatePaths& paths,
                            const std::string& historyFolder);
