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

#include "updater/history/MergeHistory.h"
#include "updater/pass/PassReplay.h"

// How a recorded merge's set stands to the set present.
enum class TSetRelation {
  None,
  SameSet,       // the same content
  OtherVersion,  // the same animation index, other content (a corrected
                 // re-release, say)
  Prefix,        // its animation index was the first part of this one's,
                 // the other three files the same (a download cut short)
};

// present: with its content hashes. indexPrefixIs: whether the first bytes
// of the present index, as many as the recorded set's, are the recorded
// index (its hash, and its content hash where recorded).
TSetRelation RelationOf(
    const SetIdentity& recorded, const SetIdentity& present,
    const std::function<bool(const SetIdentity& recorded)>& indexPrefixIs);

struct EarlierMergeFound {
  TSetRelation Relation = TSetRelation::None;
  MergeRecord Merge;
  // The merges recorded after it and not undone, oldest first: an undo
  // takes those out before it (none: --undo removes this one).
  std::vector<MergeRecord> After;
  // The archives end where the last of them (or it) left them: --undo, run
  // once for each of them and once more, takes it out. Else nothing can.
  bool Undoable = false;
  // The history it was found in, when not this folder's own: the folder's
  // identity changed since (moved to another disk, mounted again), and this
  // folder's history has no merge of its own. --undo here cannot take it
  // out.
  std::string Elsewhere;
};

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
