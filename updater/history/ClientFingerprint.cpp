#include "updater/history/ClientFingerprint.h"

#include <algorithm>

#include "updater/history/Checksum.h"

bool ClientFingerprint(const std::string& folderIdentity,
                       const ClientArchives& archives, const FourSizes& at,
                       uint64_t* fingerprint) {
  Fnv1a64 hash;
  hash.Add(folderIdentity.data(), folderIdentity.size() + 1);
  uint8_t bytes[kFingerprintBytes];
  for (TArchive k : kArchives) {
    TStream& file = *archives[k];
    if (file.Size() < at[k]) return false;
    const std::string identity = file.Identity();
    hash.Add(identity.data(), identity.size() + 1);
    const int64_t from = std::max<int64_t>(0, at[k] - kFingerprintBytes);
    file.SetPosition(from);
    file.ReadBuffer(bytes, size_t(at[k] - from));
    hash.Add(bytes, size_t(at[k] - from));
  }
  *fingerprint = hash.Value();
  return true;
}
