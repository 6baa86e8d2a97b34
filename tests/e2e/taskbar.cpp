// Does for the end-to-end tests what the Windows shell does for a user:
//
//   e2e_taskbar.exe start-minimised PROGRAM   a shortcut set to run minimised
//   e2e_taskbar.exe restore HWND              a click on a minimised entry
//   e2e_taskbar.exe minimise HWND             a click on a restored entry
//
// start-minimised waits for the program and exits with its exit code.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

int StartMinimised(const wchar_t* program) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWMINNOACTIVE;
  PROCESS_INFORMATION pi = {};
  std::wstring line = L"\"" + std::wstring(program) + L"\"";
  if (!CreateProcessW(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &si, &pi))
    return 255;
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 255;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return int(code);
}

// The taskbar asks the entry's window itself, as a system command.
int SystemCommand(const wchar_t* hwnd, WPARAM command) {
  HWND w = reinterpret_cast<HWND>(INT_PTR(wcstoll(hwnd, nullptr, 10)));
  return PostMessageW(w, WM_SYSCOMMAND, command, 0) ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && !wcscmp(argv[1], L"start-minimised"))
    return StartMinimised(argv[2]);
  if (argc == 3 && !wcscmp(argv[1], L"restore"))
    return SystemCommand(argv[2], SC_RESTORE);
  if (argc == 3 && !wcscmp(argv[1], L"minimise"))
    return SystemCommand(argv[2], SC_MINIMIZE);
  fwprintf(stderr,
           L"usage: e2e_taskbar start-minimised PROGRAM | "
           L"restore HWND | minimise HWND\n");
  return 2;
}
