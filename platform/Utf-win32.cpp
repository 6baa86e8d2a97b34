// The system's UTF-8 conversion, which would replace an unpaired surrogate
// with U+FFFD, for everything between such surrogates; those are written in
// their three-byte form and read back from it here.
#include <windows.h>

#include "platform/Utf.h"

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c < 0xE000; }

void AppendUtf8(std::string& out, const wchar_t* text, size_t size) {
  if (size == 0) return;
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, int(size), nullptr, 0,
                                      nullptr, nullptr);
  const size_t at = out.size();
  out.resize(at + size_t(n));
  ::WideCharToMultiByte(CP_UTF8, 0, text, int(size), &out[at], n, nullptr,
                        nullptr);
}

void AppendWide(std::wstring& out, const char* text, size_t size) {
  if (size == 0) return;
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text, int(size), nullptr, 0);
  const size_t at = out.size();
  out.resize(at + size_t(n));
  ::MultiByteToWideChar(CP_UTF8, 0, text, int(size), &out[at], n);
}

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  size_t run = 0;  // start of the stretch not yet converted
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() &&
        IsLowSurrogate(text[i + 1])) {
      ++i;  // a pair: the system's conversion takes it
      continue;
    }
    if (!IsHighSurrogate(c) && !IsLowSurrogate(c)) continue;
    AppendUtf8(out, text.data() + run, i - run);
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
    run = i + 1;
  }
  AppendUtf8(out, text.data() + run, text.size() - run);
  return out;
}

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring out;
  size_t run = 0;  // start of the stretch not yet converted
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    // ED A0..BF 80..BF: a surrogate in its three-byte form.
    const unsigned char b0 = text[i], b1 = text[i + 1], b2 = text[i + 2];
    if (b0 != 0xED || (b1 & 0xE0) != 0xA0 || (b2 & 0xC0) != 0x80) continue;
    AppendWide(out, text.data() + run, i - run);
    out += wchar_t(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
    i += 2;
    run = i + 1;
  }
  AppendWide(out, text.data() + run, text.size() - run);
  return out;
}
