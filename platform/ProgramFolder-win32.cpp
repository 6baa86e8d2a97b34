#include <windows.h>

#include <string>

#include "platform/ProgramFolder.h"
#include "platform/Utf.h"

std::string ProgramFolder() {
  // The buffer grows until the whole name fits (XP truncates silently).
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
    if (n == 0) return std::string();
    if (n < path.size() - 1) {
      path.resize(n);
      break;
    }
    if (path.size() > 32768) return std::string();
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::string();
  // A drive's root keeps its separator ("C:\").
  return WideToUtf8(path.substr(0, slash == 2 ? 3 : slash));
}
