// Whether the history already holds a merge of the update set present: the
// likeliest repeat mistake is a set extracted again and merged a second
// time, which appends every animation of it once more.
#pragma once

#include "updater/history/MergeHistory.h"

// The last completed merge of the same set (sizes and index hash) that is
// not undone and still fits in the client archives (each at least where
// that merge left it: a client replaced by a fresh copy holds none of it);
// null when none. Null too while the history has that set's own pass to
// finish (cut short, or ended before its set was deleted): the recovery
// settles that without merging it twice.
const MergeRecord* EarlierMergeOf(const MergeHistory& history,
                                  const SetIdentity& present,
                                  const FourSizes& now);
