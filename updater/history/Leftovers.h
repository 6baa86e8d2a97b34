// What a run cut short between the deletions of a merged update set left
// of it: deleted by the next run when its content proves it that set's,
// rather than taken for a set to open (or merge again) or refused at every
// later start; anything else left alone, and named.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Stream.h"
#include "updater/archive/Paths.h"
#include "updater/history/LeftoverDeletion.h"
#include "updater/history/MergeHistory.h"

// The merge whose set the update files left could be the rest of, by the
// history alone: the last merge, completed, not undone, waiting for its
// set's deletion (or recorded deleted, the removals lost), on client
// archives (their sizes, client) where it left them. Null when none.
const MergeRecord* LeftoverMerge(const MergeHistory& history,
                                 const FourSizes& client);
// True when the set's recorded content hashes prove each present file one
// of its own: its size and its content hash those recorded for it. A set
// recorded without content hashes (an earlier version's line) proves
// nothing.
bool ProvenLeftovers(const SetIdentity& set, const PerArchive<bool>& present,
                     const FourSizes& sizes,
                     const PerArchive<uint64_t>& content);

// Deletes the update files present when they are the rest of the last
// merge's own set, proven by content (see LeftoverMerge, ProvenLeftovers);
// any other set, or one being put in place, stays and is listed in Kept.
// historyFolder: where the histories are kept (empty: none, and nothing is
// deleted). Without write, deletes and records nothing: lists what a merge
// would delete. Records the deletion once the update index is gone, if the
// history still lacks it. True when the update index is gone (or, without
// write, would be). letGo, when given, is called before any file is
// measured or read: the caller lets go of the update files it holds, which
// Windows would keep this from measuring, reading or deleting (Linux would
// not).
bool DeleteLeftovers(TFileSystem& fileSystem, const std::string& historyFolder,
                     const UpdatePaths& paths, bool write,
                     const std::function<void()>& letGo,
                     LeftoverDeletion& left);
