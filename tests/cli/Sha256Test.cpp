// SHA-256 against the standard's own examples (FIPS 180-4), fed whole and
// in pieces of every size that crosses a block's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli/Sha256.h"

namespace {

std::string HashOf(const std::string& text, size_t piece) {
  Sha256 h;
  for (size_t at = 0; at < text.size(); at += piece)
    h.Add(text.data() + at, std::min(piece, text.size() - at));
  return h.Hex();
}

TEST(Sha256, TheStandardsExamples) {
  const struct {
    std::string Text;
    const char* Digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // One byte short of a block's room for the length, and one past it
      // (digests by Python's hashlib).
      {std::string(55, 'x'),
       "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'),
       "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
  };
  for (const auto& c : cases)
    for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65),
                         size_t(1) << 20})
      EXPECT_EQ(HashOf(c.Text, piece), c.Digest)
          << c.Text.size() << " bytes in pieces of " << piece;
}

}  // namespace
