// Texts the command-line tool prints about a pass.
#pragma once

#include <string>

#include "updater/Paths.h"
#include "updater/Updater.h"
#include "updater/Verify.h"

std::string MergeSummary(const MergeTotals& totals);
std::string CheckReport(const MergeTotals& totals, const UpdatePaths& paths);
// One line per finding kept, then a line with the totals.
std::string VerifyText(const VerifyReport& report);
