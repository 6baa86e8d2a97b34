// The contents of a file, in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// n pseudo-random bytes, the same for the same seed: a byte copied from
// the wrong place is found.
inline Bytes RandomBytes(size_t n, uint32_t seed) {
  Bytes bytes(n);
  for (uint8_t& b : bytes)
    b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  return bytes;
}
