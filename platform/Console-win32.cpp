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

bool ConsoleOwnedAlone() {
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (!::GetConsoleMode(in, &mode) || !ConsoleIsTerminal(ConsoleStream::Out))
    return false;
  // Wine gives a program started from a terminal a console of its own too,
  // which cannot be told from Explorer's: there the terminal stays open.
  HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  if (ntdll && ::GetProcAddress(ntdll, "wine_get_version")) return false;
  // The processes attached to the console: this one alone when Windows
  // made the console for it (a command prompt is attached to its own).
  DWORD processes[2];
  return ::GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKey(const std::string& prompt) {
  ConsoleWrite(ConsoleStream::Out, prompt);
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  ::FlushConsoleInputBuffer(in);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!::ReadConsoleInputW(in, &record, 1, &read) || read == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown)
      return;
  }
}
