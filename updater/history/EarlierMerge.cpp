/*
 * Searches the merge history newest first for a completed merge of the same set that was not
 * undone and that the current archive sizes still allow.
 */
#include "updater/history/EarlierMerge.h"

const MergeRecord* EarlierMergeOf(const MergeHistory& history,
                                  const SetIdentity& present,
                                  const FourSizes& now) {
  const MergeRecord* last = history.LastMerge();
  if (history.Pending() != MergeHistory::TPending::None && last &&
      last->Set == present)
    return nullptr;
  const auto& merges = history.Merges();
  for (auto m = merges.rbegin(); m != merges.rend(); ++m) {
    if (!m->Completed || m->Undone || m->Set != present) continue;
    bool fits = true;
    // One archive shorter than its recorded end rules this merge out, but an older one may still
    // fit.
    for (TArchive k : kArchives) fits = fits && now[k] >= m->End[k];
    if (fits) return &*m;
  }
  return nullptr;
}
