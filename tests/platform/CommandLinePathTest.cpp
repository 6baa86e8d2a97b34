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
#include "tests/support/RunProcess-win32.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the tool with one argument, its output going to log.
int RunTool(const std::wstring& argument, const std::wstring& log) {
  return RunWithOutputTo(BesideThisProgram(L"graphic-updater.exe"), argument,
                         log);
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
