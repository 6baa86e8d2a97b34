#include "updater/history/SameClient.h"

#include "updater/archive/Records.h"
#include "updater/history/ClientFingerprint.h"

namespace {

// The content fingerprint of the record the plans ask about: the one of
// the pass or undo pending, or of the merge to undo, that carries the full
// fingerprint asked for at those sizes.
// cutMerge: the record is the pass cut short.
bool ContentOf(const MergeHistory& h, const FourSizes& at, uint64_t client,
               uint64_t* content, bool* cutMerge) {
  *cutMerge = false;
  const auto take = [&](bool hasClient, uint64_t c, const FourSizes& start,
                        bool hasContent, uint64_t found) {
    if (!hasClient || c != client || start != at || !hasContent) return false;
    *content = found;
    return true;
  };
  if (h.Pending() == MergeHistory::TPending::CutUndo) {
    const HistoryEvent& u = h.PendingUndo();
    if (take(u.HasClient, u.Client, u.Sizes, u.HasContent, u.Content))
      return true;
  }
  const MergeRecord* last = h.LastMerge();
  if (h.Pending() == MergeHistory::TPending::CutMerge && last &&
      take(last->HasClient, last->Client, last->Start, last->HasContent,
           last->Content))
    return *cutMerge = true;
  for (const MergeRecord* m : {last, h.Undoable()})
    if (m && take(m->HasClient, m->Client, m->Start, m->HasContent, m->Content))
      return true;
  return false;
}

}  // namespace

bool SameClientCheck::operator()(const FourSizes& at,
                                 uint64_t fingerprint) const {
  uint64_t recorded = 0, found = 0;
  bool cutMerge = false;
  if (ClientFingerprint(Identity_, Archives_, at, &found) &&
      found == fingerprint)
    return true;
  return ContentOf(History_, at, fingerprint, &recorded, &cutMerge) &&
         ClientContentFingerprint(Archives_, at, &found) && found == recorded &&
         (!cutMerge || NothingReachablePast(Archives_, at));
}

void FingerprintInto(HistoryEvent& event, const std::string& folderIdentity,
                     const ClientArchives& archives, const FourSizes& at) {
  event.HasClient =
      ClientFingerprint(folderIdentity, archives, at, &event.Client);
  event.HasContent = ClientContentFingerprint(archives, at, &event.Content);
}

bool NothingReachablePast(const ClientArchives& archives, const FourSizes& at) {
  return archives[TArchive::Animeinfo]->Size() - at[TArchive::Animeinfo] <
         int64_t(AnimeInfoRecord::Size);
}
