// A refusal of the history's checks as the error the user reads.
#pragma once

#include <string>

#include "updater/UpdateErrors.h"
#include "updater/archive/Paths.h"
#include "updater/history/Recovery.h"

EUpdateError RefusalError(const Refusal& refusal, const UpdatePaths& paths,
                          const std::string& historyPath);

// "2025-01-02 03:04:05 UTC".
std::string ReadableUtc(int64_t time);
// "2025-01-02 11:04:05 UTC+8": the user's time, with the zone's offset
// ("UTC" alone where there is none).
std::string ReadableLocal(int64_t time);
// "2025年1月2日 11:04", in the user's time zone (UTC when the system cannot
// tell).
std::string ReadableLocalChinese(int64_t time);
