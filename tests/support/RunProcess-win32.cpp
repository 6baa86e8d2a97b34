/*
 * Locates a program next to the running test and runs it to completion with its output captured in
 * a file. A test joins the two: BesideThisProgram gives the path, RunWithOutputTo starts it, waits
 * and hands back the exit status.
 */
#include "tests/support/RunProcess-win32.h"

#include <windows.h>

std::filesystem::path BesideThisProgram(const std::wstring& name) {
  // The path may be longer than MAX_PATH: grow until it fits.
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, &self[0], DWORD(self.size()));
    // A buffer that is too small yields its own size, so only a smaller count means the whole path
    // arrived.
    if (n < self.size()) {
      self.resize(n);
      break;
    }
    self.resize(self.size() * 2);
  }
  return std::filesystem::path(self).parent_path() / name;
}

int RunWithOutputTo(const std::filesystem::path& program,
                    const std::wstring& argument,
                    const std::filesystem::path& log) {
  // TRUE makes the log handle inheritable; without it the child could not write through the handle
  // passed to it.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out =
      ::CreateFileW(log.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return -1;
  // Kept in a named string because CreateProcessW may write into its command line buffer.
  std::wstring command =
      L"\"" + program.wstring() + L"\" \"" + argument + L"\"";
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = out;
  PROCESS_INFORMATION process = {};
  const BOOL started =
      ::CreateProcessW(program.wstring().c_str(), &command[0], nullptr, nullptr,
                       TRUE, 0, nullptr, nullptr, &start, &process);
  ::CloseHandle(out);
  if (!started) return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = DWORD(-1);
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return int(status);
}
