// The Windows build's UTF-8: the system's conversion for text, and a
// surrogate without its pair (which Windows file names allow) kept in its
// three-byte form, both ways.
#include <gtest/gtest.h>

#include "platform/Utf.h"

namespace {

TEST(Utf, ConvertsBothWaysKeepingUnpairedSurrogates) {
  const struct {
    std::wstring Wide;
    std::string Utf8;
  } cases[] = {
      {L"", ""},
      {L".\\BIN\\puk3\\G.bin", ".\\BIN\\puk3\\G.bin"},
      {L"图档更新器", "图档更新器"},
      // A pair is one character of four bytes.
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      // Unpaired: high, low, two highs, a low before a high, after text.
      {L"a\xD800z", "a\xED\xA0\x80z"},
      {L"\xDC00", "\xED\xB0\x80"},
      {L"\xDBFF\xDBFF", "\xED\xAF\xBF\xED\xAF\xBF"},
      {L"\xDFFF\xD800", "\xED\xBF\xBF\xED\xA0\x80"},
      {L"更新\xD800", "更新\xED\xA0\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToUtf8(c.Wide), c.Utf8) << c.Utf8;
    EXPECT_TRUE(Utf8ToWide(c.Utf8) == c.Wide) << c.Utf8;
  }
}

}  // namespace
