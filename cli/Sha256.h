// SHA-256 (FIPS 180-4), for --sha256: a way to check the release's sums on
// systems that bring no tool for it (Windows XP).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, size_t length);
  // The digest as 64 lower-case hexadecimal digits; ends the hash.
  std::string Hex();

 private:
  void Block(const uint8_t* block);
  uint32_t State_[8];
  uint8_t Pending_[64];
  size_t PendingLength_ = 0;
  uint64_t Length_ = 0;  // bytes added
};
