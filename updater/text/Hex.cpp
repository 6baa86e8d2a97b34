#include "updater/text/Hex.h"

#include <charconv>

void AppendHex(std::string& out, uint64_t value, size_t digits) {
  char text[16];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, 16);
  (void)ec;  // sixteen digits hold any 64-bit value
  const size_t written = size_t(end - text);
  if (written < digits) out.append(digits - written, '0');
  out.append(text, written);
}

std::string Hex64(uint64_t value) {
  std::string out;
  AppendHex(out, value, 16);
  return out;
}

bool ParseHex64(const char* text, size_t length, uint64_t* value) {
  if (length != 16) return false;
  // from_chars takes upper-case digits too; the history writes lower case
  // only, and a line that differs is not one it wrote.
  for (size_t k = 0; k < length; ++k)
    if (text[k] >= 'A' && text[k] <= 'F') return false;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text, text + length, v, 16);
  if (ec != std::errc() || end != text + length) return false;
  *value = v;
  return true;
}
