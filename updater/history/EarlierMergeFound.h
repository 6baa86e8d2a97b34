// A merge the history holds of the update set present (the same set,
// another version of it, or its first part), as the front ends tell it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "updater/history/MergeHistory.h"

// How a recorded merge's set stands to the set present.
enum class TSetRelation {
  None,
  SameSet,       // the same content
  OtherVersion,  // the same animation index, other content (a corrected
                 // re-release, say)
  Prefix,        // its animation index was the first part of this one's,
                 // the other three files the same (a download cut short)
};

struct EarlierMergeFound {
  TSetRelation Relation = TSetRelation::None;
  MergeRecord Merge;
  // Its number as --history lists it: --undo with it takes it out.
  int64_t Number = 0;
  // The animations of that merge's set (for a part, the ones it merged).
  int64_t MergedRecords = 0;
  // The merges recorded after it and not undone, oldest first: taking it
  // out lays them again (none: it is the last).
  std::vector<MergeRecord> After;
  // The archives end where the last of them (or it) left them: --undo with
  // its Number takes it out. Else nothing can.
  bool Undoable = false;
  // The history it was found in, when not this folder's own: the folder's
  // identity changed since (moved to another disk, mounted again), and this
  // folder's history has no merge of its own. --undo here cannot take it
  // out.
  std::string Elsewhere;
};
