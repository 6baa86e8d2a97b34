/*
 * Converts GBK text to UTF-16 with two calls, the first only measuring the room the second needs.
 */
#include "platform/ui/Gbk.h"

#include <windows.h>

std::wstring GbkToWide(const std::string& gbk) {
  if (gbk.empty()) return std::wstring();
  int n = MultiByteToWideChar(936, 0, gbk.data(), int(gbk.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), int(gbk.size()), &out[0], n);
  return out;
}
