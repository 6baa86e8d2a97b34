// A folder named on the command line with a surrogate without its pair,
// which a Windows file name may hold, reaches the file layer as it was
// given. Such a name cannot be created under Wine, so the test looks from
// the other side: the tool must report that very folder missing, not use
// the folder beside it whose name has U+FFFD in the surrogate's place (what
// a conversion that replaces unpaired surrogates would open), and name it
// in its message as it is.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/Utf.h"
#include "tests/support/TempDir.h"

namespace {

std::filesystem::path ToolBesideThisProgram() {
  wchar_t self[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
  return std::filesystem::path(self).parent_path() / L"graphic-updater.exe";
}

// Runs the tool with one argument, its output going to log; its exit
// status, or -1 when it could not be started.
int RunTool(const std::wstring& argument, const std::wstring& log) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out =
      ::CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return -1;
  const std::wstring tool = ToolBesideThisProgram().wstring();
  std::wstring command = L"\"" + tool + L"\" \"" + argument + L"\"";
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = out;
  PROCESS_INFORMATION process = {};
  const BOOL started =
      ::CreateProcessW(tool.c_str(), &command[0], nullptr, nullptr, TRUE, 0,
                       nullptr, nullptr, &start, &process);
  ::CloseHandle(out);
  if (!started) return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = DWORD(-1);
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return int(status);
}

TEST(CommandLinePath, KeepsAnUnpairedSurrogate) {
  TempDir dir;
  const std::wstring folder = dir.Path().wstring() + L"\\set\xD800";
  const std::wstring replaced = dir.Path().wstring() + L"\\set\xFFFD";
  ASSERT_TRUE(::CreateDirectoryW(replaced.c_str(), nullptr));
  const std::wstring log = dir.Path().wstring() + L"\\out.txt";

  // 2: the folder does not exist; 3 would be the one beside it, which has
  // no update set.
  EXPECT_EQ(RunTool(folder, log), 2);
  const Bytes out = ReadBytes(WideToUtf8(log));
  const std::string text(out.begin(), out.end());
  const std::string parent = WideToUtf8(dir.Path().wstring());
  EXPECT_NE(text.find(parent + "\\set\xED\xA0\x80"), std::string::npos) << text;
  EXPECT_EQ(text.find(parent + "\\set\xEF\xBF\xBD"), std::string::npos) << text;
}

}  // namespace
