#include "updater/history/SameClient.h"

#include "updater/history/ClientFingerprint.h"

namespace {

// The content fingerprint of the record the plans ask about: the one of
// the pass or undo pending, or of the merge to undo, that carries the full
// fingerprint asked for at those sizes.
bool ContentOf(const MergeHistory& h, const FourSizes& at, uint64_t client,
               uint64_t* content) {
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
  for (const MergeRecord* m : {h.LastMerge(), h.Undoable()})
    if (m && take(m->HasClient, m->Client, m->Start, m->HasContent, m->Content))
      return true;
  return false;
}

}  // namespace

bool SameClientCheck::operator()(const FourSizes& at,
                                 uint64_t fingerprint) const {
  uint64_t recorded = 0, found = 0;
  if (ClientFingerprint(Identity_, Archives_, at, &found) &&
      found == fingerprint)
    return true;
  return ContentOf(History_, at, fingerprint, &recorded) &&
         ClientContentFingerprint(Archives_, at, &found) && found == recorded;
}

void FingerprintInto(HistoryEvent& event, const std::string& folderIdentity,
                     const ClientArchives& archives, const FourSizes& at) {
  event.HasClient =
      ClientFingerprint(folderIdentity, archives, at, &event.Client);
  event.HasContent = ClientContentFingerprint(archives, at, &event.Content);
}
