// The W functions throughout: a user name, and so the folder, may hold any
// character.
#include <shlobj.h>
#include <windows.h>

#include "platform/StateFolder.h"
#include "platform/Utf.h"

namespace {

std::wstring Variable(const char* name) {
  const std::wstring wide = Utf8ToWide(name);
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n =
        ::GetEnvironmentVariableW(wide.c_str(), &value[0], DWORD(value.size()));
    if (n == 0) return std::wstring();  // unset or empty
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.resize(n);  // n counts the terminating null
  }
}

}  // namespace

std::string UserStateFolder() {
  const std::wstring own = Variable(kStateFolderVariable);
  if (!own.empty()) {
    // Relative, it would move with the current folder: never used.
    const std::string folder = WideToUtf8(own);
    return IsAbsoluteWindowsPath(folder) ? folder : std::string();
  }
  wchar_t folder[MAX_PATH];
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr,
                                SHGFP_TYPE_CURRENT, folder)))
    return std::string();
  return WideToUtf8(folder) + "\\GraphicUpdater";
}
