// The hexadecimal of the history's hashes and checks: written zero-padded
// in lower case, and read back only in exactly that form, so that a line
// another hand changed fails its check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "updater/text/Hex.h"

namespace {

TEST(Hex, WrittenAsSixteenLowerCaseDigits) {
  const struct {
    uint64_t Value;
    const char* Want;
  } cases[] = {
      {0, "0000000000000000"},
      {0xa, "000000000000000a"},
      {0x9f2c41d07be35a18, "9f2c41d07be35a18"},
      {~uint64_t(0), "ffffffffffffffff"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex64(c.Value), c.Want);
    uint64_t back = 1;
    EXPECT_TRUE(ParseHex64(c.Want, 16, &back)) << c.Want;
    EXPECT_EQ(back, c.Value) << c.Want;
  }
  std::string word = "x";
  AppendHex(word, 0xba7816bf, 8);
  AppendHex(word, 0x1, 8);
  EXPECT_EQ(word, "xba7816bf00000001");
}

TEST(Hex, ReadOnlyAsSixteenLowerCaseDigits) {
  const char* refused[] = {
      "",
      "9f2c41d07be35a1",    // fifteen
      "9f2c41d07be35a180",  // seventeen
      "9F2C41D07BE35A18",   // upper case
      "9f2c41d07be35a1F",
      "0x2c41d07be35a18",  // a prefix
      "-f2c41d07be35a18",  // a sign
      "+f2c41d07be35a18",
      " f2c41d07be35a18",  // a space
      "9f2c41d07be35a1 ",
      "9f2c41d07be35a1g",  // not a digit
  };
  for (const char* text : refused) {
    uint64_t value = 7;
    EXPECT_FALSE(ParseHex64(text, std::strlen(text), &value)) << text;
    EXPECT_EQ(value, 7u) << text;
  }
  // The length given is the text: digits past it are not read.
  uint64_t value = 0;
  EXPECT_FALSE(ParseHex64("0123456789abcdef", 15, &value));
}

}  // namespace
