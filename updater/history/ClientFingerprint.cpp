/*
 * Hashes the last bytes of each archive before a given size into one 64-bit value. Both public
 * functions share one loop; a folder identity or null decides whether identities or sizes are
 * hashed along with those bytes.
 */
#include "updater/history/ClientFingerprint.h"

#include <algorithm>

#include "updater/history/Checksum.h"

namespace {

// Identities into the hash only when asked (folderIdentity not null).
bool Fingerprint(const std::string* folderIdentity,
                 const ClientArchives& archives, const FourSizes& at,
                 uint64_t* fingerprint) {
  Fnv1a64 hash;
  // The extra byte is the string's closing zero, which keeps neighbours apart: "ab", "c" and "a",
  // "bc" feed different bytes.
  if (folderIdentity)
    hash.Add(folderIdentity->data(), folderIdentity->size() + 1);
  uint8_t bytes[kFingerprintBytes];
  for (TArchive k : kArchives) {
    TStream& file = *archives[k];
    if (file.Size() < at[k]) return false;
    if (folderIdentity) {
      const std::string identity = file.Identity();
      hash.Add(identity.data(), identity.size() + 1);
    } else {
      uint8_t size[8];  // little-endian, whatever the machine
      for (int b = 0; b < 8; ++b) size[b] = uint8_t(uint64_t(at[k]) >> (8 * b));
      hash.Add(size, sizeof size);
    }
    // For a size of 10000 this reads bytes 5904 to 9999; for 100, bytes 0 to 99. Anything appended
    // after that size is ignored.
    const int64_t from = std::max<int64_t>(0, at[k] - kFingerprintBytes);
    file.SetPosition(from);
    file.ReadBuffer(bytes, size_t(at[k] - from));
    hash.Add(bytes, size_t(at[k] - from));
  }
  *fingerprint = hash.Value();
  return true;
}

}  // namespace

bool ClientFingerprint(const std::string& folderIdentity,
                       const ClientArchives& archives, const FourSizes& at,
                       uint64_t* fingerprint) {
  return Fingerprint(&folderIdentity, archives, at, fingerprint);
}

bool ClientContentFingerprint(const ClientArchives& archives,
                              const FourSizes& at, uint64_t* fingerprint) {
  return Fingerprint(nullptr, archives, at, fingerprint);
}
