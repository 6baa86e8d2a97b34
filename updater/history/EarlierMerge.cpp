/*
 * Finds the newest completed, not undone merge that the present update set repeats, extends or
 * shares its index with, and whose bytes the client still holds. RelationOf first compares
 * recorded sizes and hashes; only a related merge is handed to replay, and HeldBy then weighs the
 * proof that comes back. A merge that fails either step is passed over and the search goes on to
 * the one before it.
 */
#include "updater/history/EarlierMerge.h"

#include "updater/archive/Records.h"
#include "updater/history/Recovery.h"

TSetRelation RelationOf(
    const SetIdentity& recorded, const SetIdentity& present,
    const std::function<bool(const SetIdentity& recorded)>& indexPrefixIs) {
  if (SameSet(recorded, present)) return TSetRelation::SameSet;
  const auto same = [&](TArchive k) {
    return recorded.Files[k] == present.Files[k] &&
           (!SumsComparable(recorded, present) ||
            recorded.Content[k] == present.Content[k]);
  };
  const int64_t index = recorded.Files[TArchive::Animeinfo];
  // Indexes of equal length cannot be a part and its whole. With equal hashes the index is the
  // same and the sets differ elsewhere, since SameSet has already said no.
  if (index == present.Files[TArchive::Animeinfo]) {
    return recorded.IndexHash == present.IndexHash ? TSetRelation::OtherVersion
                                                   : TSetRelation::None;
  }
  // A part: what the cut-short download held, every other file whole.
  if (index <= 0 || index > present.Files[TArchive::Animeinfo] ||
      !SumsComparable(recorded, present))
    return TSetRelation::None;
  for (TArchive k : {TArchive::Anime, TArchive::Graphicinfo, TArchive::Graphic})
    if (!same(k)) return TSetRelation::None;
  // Asked last, once sizes and sums agree, so the callback runs only for a recorded index shorter
  // than the present one.
  return indexPrefixIs(recorded) ? TSetRelation::Prefix : TSetRelation::None;
}

bool HeldBy(TSetRelation relation, const PassProof& proof) {
  switch (relation) {
    case TSetRelation::SameSet:
    case TSetRelation::Prefix:
      return proof.Whole();
    case TSetRelation::OtherVersion:
      // Another version may differ in its other files, so only the index has to match in full.
      return proof.Matched[TArchive::Animeinfo] ==
             proof.Appended[TArchive::Animeinfo];
    case TSetRelation::None:
      break;
  }
  return false;
}

std::optional<EarlierMergeFound> EarlierMergeOf(
    const MergeHistory& history, const SetIdentity& present,
    const FourSizes& now,
    const std::function<bool(const SetIdentity& recorded)>& indexPrefixIs,
    const std::function<PassProof(const MergeRecord& merge, int64_t records)>&
        replay) {
  const MergeRecord* last = history.LastMerge();
  // While the history is pending and its last merge is of this very set, nothing is reported, not
  // even a completed merge further back.
  if (history.Pending() != MergeHistory::TPending::None && last &&
      SameSet(last->Set, present))
    return std::nullopt;
  const auto& merges = history.Merges();
  for (auto m = merges.rbegin(); m != merges.rend(); ++m) {
    if (!m->Completed || m->Undone) continue;
    // A merge laid again by a removal is the first merge of its set, moved:
    // the set's pass replayed where it lies now gives the same bytes.
    MergeRecord as = *m;
    // Only time, set and first record go back to the first merge; End stays that of the place
    // where the bytes lie now, which the Undoable test below needs.
    if (m->LaidAgain) {
      as.Time = m->FirstTime;
      as.Set = m->FirstSet;
      as.FirstRecord = m->FirstFirstRecord;
    }
    const TSetRelation relation = RelationOf(as.Set, present, indexPrefixIs);
    if (relation == TSetRelation::None) continue;
    // Only a prefix passes a record count: a recorded index of 1200 bytes gives 100 records of 12
    // bytes.
    const int64_t records =
        relation == TSetRelation::Prefix
            ? as.Set.Files[TArchive::Animeinfo] / int64_t(AnimeInfoRecord::Size)
            : -1;
    if (!HeldBy(relation, replay(as, records))) continue;
    EarlierMergeFound found;
    found.Relation = relation;
    found.Merge = as;
    // The number is asked for the history's own element, not for the copy in as.
    found.Number = history.NumberOf(&*m);
    found.MergedRecords =
        as.Set.Files[TArchive::Animeinfo] / int64_t(AnimeInfoRecord::Size);
    // The base of a reverse iterator is the element after it, so this runs forward over the later
    // merges, oldest first.
    for (auto after = m.base(); after != merges.end(); ++after)
      if (after->Completed && !after->Undone) found.After.push_back(*after);
    // The last merge still standing must end exactly at the sizes in now; if an archive has grown
    // or shrunk since, this is false.
    found.Undoable =
        (found.After.empty() ? found.Merge : found.After.back()).End == now;
    return found;
  }
  return std::nullopt;
}
