// A refusal of the history's checks as the error the user reads.
#pragma once

#include <string>

#include "updater/archive/Paths.h"
#include "updater/history/Recovery.h"
#include "updater/messages/UpdateErrors.h"

EUpdateError RefusalError(const Refusal& refusal, const UpdatePaths& paths,
                          const std::string& historyPath);
