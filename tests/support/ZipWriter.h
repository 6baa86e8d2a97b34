// Zip files made in a test, entry by entry, with the faults a download or
// a hostile zip may carry: a wrong CRC or size, a local header that
// disagrees with the directory, any name at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Bytes.h"

struct ZipSpecEntry {
  std::string Name;
  Bytes Data;
  bool Deflate = true;  // else stored
  // CRC and sizes in a data descriptor after the data, zero in the local
  // header (as zips written to a stream have them).
  bool Descriptor = false;
  uint16_t ExtraFlags = 0;     // ORed into the flags (1: encrypted)
  uint32_t CrcXor = 0;         // applied to the CRC in every place
  int64_t SizeDelta = 0;       // added to the unpacked size in every place
  int64_t LocalSizeDelta = 0;  // added in the local header only
  uint16_t LocalFlagsXor = 0;  // applied to the local header's flags only
  // Bytes after the packed data, counted in its packed size (junk after a
  // deflate stream).
  Bytes Trailing;
};

// The end record's faults: a directory size off by some bytes, a disk
// number (a zip split over several).
struct ZipSpecEnd {
  int64_t DirectorySizeDelta = 0;
  uint16_t Disk = 0;
};

// The zip's bytes: local headers and data, the central directory, its end.
Bytes MakeZip(const std::vector<ZipSpecEntry>& entries,
              const ZipSpecEnd& end = {});
