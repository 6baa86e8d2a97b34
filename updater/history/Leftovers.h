// What a run cut short between the deletions of a merged update set left
// of it: deleted by the next run, rather than taken for a set to open (or
// merge again) or refused at every later start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "updater/archive/Paths.h"

struct LeftoverDeletion {
  int64_t Time = 0;  // when the merge of that set began
  std::vector<std::string> Deleted;
  std::vector<ErrorDetail> Undeleted;  // with the system's reason
};

// Deletes the update files present when they are the rest of the last
// merge's own set (their sizes that set's, the index's hash too when it is
// among them) and the client archives stand where that merge left them;
// any other set, or one being put in place, stays. historyFolder: where
// the histories are kept (empty: none, and nothing is deleted). Records
// the deletion once the update index is gone, if the history still lacks
// it. True when the update index is gone.
bool DeleteLeftovers(TFileSystem& fileSystem, const std::string& historyFolder,
                     const UpdatePaths& paths,
                     const std::function<uint64_t()>& indexHash,
                     LeftoverDeletion& left);
