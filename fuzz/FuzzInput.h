// One fuzz input as the eight files of a working folder: seven
// little-endian 16-bit lengths, then the files back to back, the update set
// first and then the client archives, each in the archives' order
// (updater/archive/Archives.def); the last takes the rest. Lengths past the end
// of the input are cut short.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "updater/archive/Archives.h"

// Indexed by ArchiveFile::Index.
using FuzzFiles = std::array<std::vector<uint8_t>, kArchiveFileCount>;

inline FuzzFiles SplitFuzzInput(const uint8_t* data, size_t size) {
  FuzzFiles files;
  const size_t header = 2 * (kArchiveFileCount - 1);
  size_t at = header < size ? header : size;
  for (size_t k = 0; k < kArchiveFileCount; ++k) {
    size_t n = size - at;
    if (k + 1 < kArchiveFileCount) {
      const size_t want =
          size >= 2 * k + 2 ? data[2 * k] | data[2 * k + 1] << 8 : 0;
      if (want < n) n = want;
    }
    files[k].assign(data + at, data + at + n);
    at += n;
  }
  return files;
}

inline std::vector<uint8_t> JoinFuzzInput(const FuzzFiles& files) {
  std::vector<uint8_t> out;
  for (size_t k = 0; k + 1 < kArchiveFileCount; ++k) {
    out.push_back(uint8_t(files[k].size()));
    out.push_back(uint8_t(files[k].size() >> 8));
  }
  for (const auto& f : files) out.insert(out.end(), f.begin(), f.end());
  return out;
}
