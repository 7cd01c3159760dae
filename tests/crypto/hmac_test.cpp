#include "crypto/hmac.h"

#include "crypto/digests.h"
#include "testbytes.h"

#include <gtest/gtest.h>

namespace {

struct THmacVector {
  std::string Key;
  std::string Data;
  std::string Md5;   // hex
  std::string Sha1;  // hex
};

// RFC 2202 test cases 1, 2, 3, 6 and 7 (the MD5 cases use 16-byte keys where SHA-1's use 20 in
// cases 1 and 3, so those two appear once per digest). Cases 6 and 7 have an 80-byte key, longer
// than the block, which is digested first.
const std::string kLongKeyHashFirst = "Test Using Larger Than Block-Size Key - Hash Key First";
const std::string kLongKeyLongData = "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data";
const THmacVector kVectors[] = {
    {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d", ""},
    {std::string(20, '\x0b'), "Hi There", "", "b617318655057264e28bc0b6fb378c8ef146be00"},
    {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738",
     "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6", ""},
    {std::string(20, '\xaa'), std::string(50, '\xdd'), "", "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
    {std::string(80, '\xaa'), kLongKeyHashFirst, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd",
     "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    {std::string(80, '\xaa'), kLongKeyLongData, "6f630fad67cda0ee1fb1f562db3aa53e",
     "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
};

TEST(Hmac, Rfc2202Vectors) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(Hex(v.Key.substr(0, 8)) + " / " + v.Data.substr(0, 20));
    if (!v.Md5.empty()) {
      EXPECT_EQ(Hex(HmacMd5(v.Key, v.Data)), v.Md5);
    }
    if (!v.Sha1.empty()) {
      EXPECT_EQ(Hex(HmacSha1(v.Key, v.Data)), v.Sha1);
    }
  }
}

// A key of exactly one block is used as it is; one byte more and it is digested first, so the two
// keys below (equal in their first 64 bytes) must give different codes.
TEST(Hmac, KeyOfOneBlockIsNotDigested) {
  const std::string block(64, 'k');
  EXPECT_NE(HmacMd5(block, "data"), HmacMd5(block + "k", "data"));
  EXPECT_EQ(HmacSha1(block + "k", "data"), HmacSha1(DigestSha1(block + "k"), "data"));
  EXPECT_NE(HmacSha1(block, "data"), HmacSha1(DigestSha1(block), "data"));
}

}  // namespace
