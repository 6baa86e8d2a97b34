// What tells one client from another at a moment of its history: the
// identity of its folder and of its four archives, and the bytes just
// before given sizes of each. A pass records it with the sizes it begins
// at, so that a later run cuts back only that client, and not a copy put in
// its place, another client at the same path, or archives restored or
// replaced since.
//
// The content fingerprint leaves the identities out: the sizes and the
// bytes before them alone. The same client moved to another disk, mounted
// again, copied away and back, or with archives replaced by byte-identical
// copies gives the same one; so does any copy of it.
#pragma once

#include <cstdint>
#include <string>

#include "updater/archive/ClientArchives.h"
#include "updater/history/HistoryLine.h"

// The bytes of each archive taken into the fingerprint: the end of its
// last records before the size given.
constexpr int64_t kFingerprintBytes = 4096;

// False when an archive is shorter than its size in `at` (it cannot be the
// client as it was then). Reads the archives; throws their read errors.
bool ClientFingerprint(const std::string& folderIdentity,
                       const ClientArchives& archives, const FourSizes& at,
                       uint64_t* fingerprint);
// The same without identities: the sizes in `at` and the bytes before them.
bool ClientContentFingerprint(const ClientArchives& archives,
                              const FourSizes& at, uint64_t* fingerprint);
