// Whether the history already holds a merge of the update set present: the
// likeliest repeat mistake is a set extracted again and merged a second
// time, which appends every animation of it once more. Decided by content:
// a recorded merge counts only where the client archives still hold its
// bytes (its pass replayed where it began, see PassReplay.h), whatever
// their sizes say.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "updater/history/EarlierMergeFound.h"
#include "updater/history/MergeHistory.h"
#include "updater/pass/PassReplay.h"

// present: with its content hashes. indexPrefixIs: whether the first bytes
// of the present index, as many as the recorded set's, are the recorded
// index (its hash, and its content hash where recorded).
TSetRelation RelationOf(
    const SetIdentity& recorded, const SetIdentity& present,
    const std::function<bool(const SetIdentity& recorded)>& indexPrefixIs);

// The last completed merge not undone whose set is this one, another
// version of it or a part of it, and whose bytes the archives hold (held:
// the merge's pass replayed with the present set; for a part, over the
// records it merged). Nothing while the history has that set's own pass
// to finish (cut short, or ended before its set was deleted): the recovery
// settles that without merging it twice.
std::optional<EarlierMergeFound> EarlierMergeOf(
    const MergeHistory& history, const SetIdentity& present,
    const FourSizes& now,
    const std::function<bool(const SetIdentity& recorded)>& indexPrefixIs,
    const std::function<PassProof(const MergeRecord& merge, int64_t records)>&
        replay);

// Whether what the replay found holds the merge: every byte of this very
// set's pass; for another version, the animation records (its animations
// as the game reaches them); for a part, its whole pass.
bool HeldBy(TSetRelation relation, const PassProof& proof);
