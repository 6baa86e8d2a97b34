#include <windows.h>
// shellapi.h needs the definitions of windows.h first.
#include <shellapi.h>

#include <cstdio>

#include "platform/Console.h"
#include "platform/Utf.h"

namespace {
HANDLE HandleOf(ConsoleStream stream) {
  return ::GetStdHandle(stream == ConsoleStream::Out ? STD_OUTPUT_HANDLE
                                                     : STD_ERROR_HANDLE);
}
}  // namespace

std::vector<std::string> ConsoleArguments(int, char**) {
  // The narrow argv is in the system code page; take the UTF-16 one.
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(WideToUtf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

void ConsoleWrite(ConsoleStream stream, const std::string& utf8) {
  HANDLE h = HandleOf(stream);
  DWORD mode;
  if (::GetConsoleMode(h, &mode)) {
    std::wstring text = Utf8ToWide(utf8);
    DWORD written;
    ::WriteConsoleW(h, text.data(), DWORD(text.size()), &written, nullptr);
  } else {
    DWORD written;
    ::WriteFile(h, utf8.data(), DWORD(utf8.size()), &written, nullptr);
  }
}

bool ConsoleIsTerminal(ConsoleStream stream) {
  DWORD mode;
  return ::GetConsoleMode(HandleOf(stream), &mode) != 0;
}
