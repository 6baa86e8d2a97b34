/*
 * Computes a SHA-256 digest over data that arrives in pieces of any size. Add gathers bytes into
 * 64-byte blocks, Block folds each full one into State_, and Hex pads the rest and writes the
 * state out. The padding goes through Add and changes the state, so Hex is called once, after the
 * last Add.
 */
#include "cli/Sha256.h"

#include <cstring>

#include "updater/text/Hex.h"

namespace {

// The standard's round constants, one for each turn of Block's main loop; altering one alters the
// digests.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1,
    0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3,
    0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined.
uint32_t Rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : State_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Block(const uint8_t* p) {
  uint32_t w[64];
  // Words are read high byte first by shifts, so the byte order of the machine does not matter.
  for (int t = 0; t < 16; ++t)
    w[t] = uint32_t(p[4 * t]) << 24 | uint32_t(p[4 * t + 1]) << 16 |
           uint32_t(p[4 * t + 2]) << 8 | uint32_t(p[4 * t + 3]);
  for (int t = 16; t < 64; ++t) {
    const uint32_t s0 =
        Rotate(w[t - 15], 7) ^ Rotate(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const uint32_t s1 =
        Rotate(w[t - 2], 17) ^ Rotate(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = State_[0], b = State_[1], c = State_[2], d = State_[3],
           e = State_[4], f = State_[5], g = State_[6], h = State_[7];
  for (int t = 0; t < 64; ++t) {
    const uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) +
                        ((e & f) ^ (~e & g)) + kRound[t] + w[t];
    const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) +
                        ((a & b) ^ (a & c) ^ (b & c));
    // The order counts: each variable takes its neighbour's old value before that one is
    // overwritten, and e needs d before d becomes c.
    h = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
  }
  const uint32_t add[8] = {a, b, c, d, e, f, g, h};
  for (int k = 0; k < 8; ++k) State_[k] += add[k];
}

void Sha256::Add(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  Length_ += length;
  while (length > 0) {
    // With 10 bytes pending, 100 new ones go in as 54, which fills a block, and 46 that wait.
    const size_t n =
        length < 64 - PendingLength_ ? length : 64 - PendingLength_;
    std::memcpy(Pending_ + PendingLength_, p, n);
    PendingLength_ += n, p += n, length -= n;
    if (PendingLength_ == 64) {
      Block(Pending_);
      PendingLength_ = 0;
    }
  }
}

std::string Sha256::Hex() {
  // Taken before the padding, since Add counts those bytes into Length_ too.
  const uint64_t bits = Length_ * 8;
  const uint8_t one = 0x80, zero = 0;
  // Zeros up to byte 56 leave eight for the length. With 60 bytes pending, the 0x80 makes 61,
  // three zeros end that block and 56 more start the next.
  Add(&one, 1);
  while (PendingLength_ != 56) Add(&zero, 1);
  uint8_t length[8];
  for (int k = 0; k < 8; ++k) length[k] = uint8_t(bits >> (56 - 8 * k));
  Add(length, 8);
  std::string hex;
  for (uint32_t word : State_) AppendHex(hex, word, 8);
  return hex;
}
