// What the command-line tool says about the merge history, in the user's
// language.
#pragma once

#include <string>
#include <vector>

#include "updater/Engine.h"
#include "updater/messages/Messages.h"

// --history: one line per merge that reached the disk, oldest first, then
// a line for anything a cut left to finish.
std::string HistoryText(const MergeHistory& history, const std::string& folder,
                        const std::string& file, TLanguage language);
// A line for each thing the start of a merge finished (done) or would
// finish (a check).
std::string RecoveryLines(const std::vector<RecoveryNote>& notes, bool done,
                          TLanguage language);
// --forget's lines: what was given up and what it leaves in the archives.
std::string ForgetText(const ForgetReport& report, const std::string& folder,
                       TLanguage language);
// --undo's line.
std::string UndoText(const UndoReport& report, TLanguage language);
