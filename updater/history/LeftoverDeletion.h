// What a run found left of a merged update set, deleted or kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

struct LeftoverDeletion {
  int64_t Time = 0;  // when the merge of that set began
  // Deleted; for a check (nothing written), those a merge would delete.
  std::vector<std::string> Deleted;
  std::vector<ErrorDetail> Undeleted;  // with the system's reason
  // Update files present that are left alone, nothing proving them the
  // rest of the set last merged: the user's to delete (or to complete).
  std::vector<std::string> Kept;
};
