// The same-client check a run gives the recovery and undo plans: whether
// the client archives are those a record of the history began on. By
// content where the record carries a content fingerprint (the client moved,
// mounted again, copied away and back, its archives replaced by identical
// copies: the same client all the same); by the full fingerprint, with the
// identities, for the lines of earlier versions.
//
// The content before the start sizes says nothing of what lies past them:
// another client grown from the same one (a copy that merged another set)
// has the same. What lies past a start is proven by a pass replayed there
// (see PassReplay.h), never by this check.
#pragma once

#include <string>

#include "updater/archive/ClientArchives.h"
#include "updater/history/MergeHistory.h"
#include "updater/history/Recovery.h"

// The history, identity and archives must outlive the check. Handed to the
// plans as std::cref(check): no allocation (a merge takes none before its
// pass).
class SameClientCheck {
 public:
  SameClientCheck(const MergeHistory& history,
                  const std::string& folderIdentity,
                  const ClientArchives& archives)
      : History_(history), Identity_(folderIdentity), Archives_(archives) {}
  bool operator()(const FourSizes& at, uint64_t fingerprint) const;

 private:
  const MergeHistory& History_;
  const std::string& Identity_;
  const ClientArchives& Archives_;
};

// The fingerprints a record of this client at sizes `at` carries.
void FingerprintInto(HistoryEvent& event, const std::string& folderIdentity,
                     const ClientArchives& archives, const FourSizes& at);
