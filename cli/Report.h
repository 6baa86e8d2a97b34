// Texts the command-line tool prints about a pass, in the user's language.
#pragma once

#include <string>

#include "updater/Engine.h"
#include "updater/messages/Messages.h"

std::string MergeSummary(const MergeTotals& totals, TLanguage language);
std::string CheckReport(const MergeTotals& totals, const UpdatePaths& paths,
                        bool whole, TLanguage language);
// One line per finding kept, then a line with the totals.
std::string VerifyText(const VerifyReport& report, TLanguage language);
// A line for each torn index tail that a merge cut off (done) or would cut
// off (a check).
std::string RepairLines(const std::vector<TornTail>& repairs, bool done,
                        TLanguage language);
