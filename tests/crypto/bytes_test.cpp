/*
 * Runs tables of edge cases through PadOrCut and XorBytes, once with the default result type and
 * once with TSecretBytes, and expects the same bytes from both.
 */
#include "crypto/bytes.h"

#include "crypto/secretbytes.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(BytesTest, PadOrCut) {
  struct TCase {
    std::string S;
    std::size_t N;
    char Fill;
    std::string Expected;
  };
  // The s suffix keeps zero bytes inside a literal: without it "\0\0\0" would convert to an empty
  // std::string, and the expected value would lose its padding.
  const TCase cases[] = {
      {"", 0, '\0', ""},
      {"", 3, '\0', "\0\0\0"s},
      {"ab", 5, 'x', "abxxx"},
      {"abc", 3, '\0', "abc"},
      {"a\0c\0"s, 2, '\0', "a\0"s},
      {"abcdef", 0, '\0', ""},
      {"\0\xff"s, 4, '\0', "\0\xff\0\0"s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadOrCut(c.S, c.N, c.Fill), c.Expected) << c.N;
    EXPECT_EQ(PadOrCut<TSecretBytes>(c.S, c.N, c.Fill), c.Expected) << c.N;
  }
}

TEST(BytesTest, XorBytesKeepsTheLengthOfItsFirstArgument) {
  struct TCase {
    std::string A, B, Expected;
  };
  const TCase cases[] = {
      {"", "abc", ""},
      {"\x0f\xf0\x55"s, "\xff\xff\xff"s, "\xf0\x0f\xaa"s},
      {"\x01\x02\x03"s, "\x01"s, "\0\x02\x03"s},        // b shorter: padded with zero bytes
      {"\x01\x02"s, "\x03\x04\x05\x06"s, "\x02\x06"s},  // b longer: cut
      {"\0\0"s, ""s, "\0\0"s},
  };
  // With A = 01 02 03 and B = 01 the result is 00 02 03.
  for (const auto& c : cases) {
    EXPECT_EQ(XorBytes(c.A, c.B), c.Expected);
    EXPECT_EQ(XorBytes<TSecretBytes>(c.A, c.B), c.Expected);
  }
}

}  // namespace
