/*
 * Joins the arguments into one quoted command line, starts the program with it and waits for its
 * exit code.
 */
#include <windows.h>

#include <cstdio>

#include "bench/RunProgram.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf.h"

namespace {

// One argument quoted as the C runtime splits a command line: backslashes
// double only before a quote.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // A quote after one backslash gets 1 * 2 + 1 = 3 backslashes: two stand for the one, the third
    // escapes the quote.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

int RunProgram(const std::vector<std::string>& args) {
  std::wstring line;
  for (const std::string& a : args) {
    if (!line.empty()) line += L' ';
    line += Quoted(Utf8ToWide(a));
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write to its command line, so it gets the string's own buffer.
  if (!::CreateProcessW(Utf8ToWide(args[0]).c_str(), &line[0], nullptr, nullptr,
                        FALSE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = DWORD(-1);
  if (!::GetExitCodeProcess(process.hProcess, &code)) code = DWORD(-1);
  ::CloseHandle(process.hProcess);
  // Large codes are typically system statuses, such as 0xc0000005 for an access violation, hence
  // the hexadecimal.
  if (code > 255)
    std::fprintf(stderr, "%s ended with status 0x%08lx\n", args[0].c_str(),
                 code);
  return int(code);
}

std::string ProgramBeside(const std::string& name) {
  return ProgramFolder() + "\\" + name + ".exe";
}
