// A small seeded generator with the same output on every platform and
// standard library (std:: distributions differ between implementations).
#pragma once

#include <cstddef>
#include <cstdint>

class SampleRandom {
 public:
  explicit SampleRandom(uint64_t seed) : state_(seed) {}

  // splitmix64: fast, full-period, good enough for synthetic bytes.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [lo, hi]; the modulo bias is irrelevant for sample data.
  int64_t Between(int64_t lo, int64_t hi) {
    return lo + int64_t(Next() % (uint64_t(hi - lo) + 1));
  }

  // True with the probability that Threshold() encoded; integer-only so
  // that x87 and SSE builds decide alike.
  bool Chance(uint64_t threshold) { return (Next() >> 11) < threshold; }
  static uint64_t Threshold(double p) {
    if (p <= 0) return 0;
    if (p >= 1) return uint64_t(1) << 53;
    return uint64_t(p * 9007199254740992.0);  // p * 2^53, exact scaling
  }

  void Fill(uint8_t* p, size_t n) {
    while (n >= 8) {
      uint64_t v = Next();
      for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
      p += 8;
      n -= 8;
    }
    if (n > 0) {
      uint64_t v = Next();
      for (size_t i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
    }
  }

 private:
  uint64_t state_;
};
