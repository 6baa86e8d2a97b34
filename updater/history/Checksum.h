// FNV-1a, 64 bits: the check each line of the merge history carries, and
// the identity of an update set's animation index. It finds garbled or torn
// text; it is no protection against anyone who means to forge a line.
#pragma once

#include <cstddef>
#include <cstdint>

class Fnv1a64 {
 public:
  void Add(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t k = 0; k < n; ++k) Value_ = (Value_ ^ p[k]) * 1099511628211u;
  }
  uint64_t Value() const { return Value_; }

 private:
  uint64_t Value_ = 14695981039346656037u;
};

inline uint64_t Fnv1a64Of(const char* data, size_t n) {
  Fnv1a64 h;
  h.Add(data, n);
  return h.Value();
}
