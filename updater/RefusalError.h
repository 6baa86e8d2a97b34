// A refusal of the history's checks as the error the user reads.
#pragma once

#include <string>

#include "updater/Paths.h"
#include "updater/Recovery.h"
#include "updater/UpdateErrors.h"

EUpdateError RefusalError(const Refusal& refusal, const UpdatePaths& paths,
                          const std::string& historyPath);

// "2025-01-02 03:04:05 UTC".
std::string ReadableUtc(int64_t time);
