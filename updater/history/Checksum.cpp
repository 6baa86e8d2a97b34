/*
 * Writes 64-bit values as 16 lower-case hex digits and reads back exactly that form, refusing
 * upper case and other lengths.
 */
#include "updater/history/Checksum.h"

std::string Hex64(uint64_t value) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Lowest digit first, from the right; small values keep leading zeros.
  for (int k = 15; k >= 0; --k, value >>= 4)
    out[size_t(k)] = kDigits[value & 15];
  return out;
}

bool ParseHex64(const std::string& text, uint64_t* value) {
  if (text.size() != 16) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    v = (v << 4) | uint64_t(d);
  }
  *value = v;
  return true;
}
