#include "crypto/hmac.h"

#include "crypto/digests.h"
#include "portable.h"
#include "testbytes.h"

#include <gtest/gtest.h>

#ifdef DOVRANE_CRYPTO_ORACLE
#include "oracle.h"

#include <random>
#endif

namespace {

struct THmacVector {
  std::string Key;
  std::string Data;
  // hex, empty when the source gives none; RFC 4231 test case 5 gives only the first 16 bytes
  std::string Md5 = "", Sha1 = "", Sha224 = "", Sha256 = "", Sha384 = "", Sha512 = "";
};

const std::string kLongKeyHashFirst = "Test Using Larger Than Block-Size Key - Hash Key First";
const std::string kLongKeyLongData = "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data";
const std::string kRfc4231LongData =
    "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be hashed "
    "before being used by the HMAC algorithm.";

const THmacVector kVectors[] = {
    // RFC 2202 test cases 1, 2, 3, 6 and 7 (the MD5 cases use 16-byte keys where SHA-1's use 20 in
    // cases 1 and 3, so those two appear once per digest). Cases 6 and 7 have an 80-byte key,
    // longer than the block, which is digested first.
    {.Key = std::string(16, '\x0b'), .Data = "Hi There", .Md5 = "9294727a3638bb1c13f48ef8158bfc9d"},
    {.Key = std::string(20, '\x0b'), .Data = "Hi There", .Sha1 = "b617318655057264e28bc0b6fb378c8ef146be00"},
    {.Key = "Jefe",
     .Data = "what do ya want for nothing?",
     .Md5 = "750c783e6ab0b503eaa86e310a5db738",
     .Sha1 = "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {.Key = std::string(16, '\xaa'), .Data = std::string(50, '\xdd'), .Md5 = "56be34521d144c88dbb8c733f0e8b3f6"},
    {.Key = std::string(20, '\xaa'),
     .Data = std::string(50, '\xdd'),
     .Sha1 = "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
    {.Key = std::string(80, '\xaa'),
     .Data = kLongKeyHashFirst,
     .Md5 = "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd",
     .Sha1 = "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    {.Key = std::string(80, '\xaa'),
     .Data = kLongKeyLongData,
     .Md5 = "6f630fad67cda0ee1fb1f562db3aa53e",
     .Sha1 = "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    // RFC 4231 test cases 1 to 7. Case 5 is published truncated to 128 bits; cases 6 and 7 have a
    // 131-byte key, longer than the block of all four digests.
    {.Key = std::string(20, '\x0b'),
     .Data = "Hi There",
     .Sha224 = "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22",
     .Sha256 = "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7",
     .Sha384 = "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6",
     .Sha512 = "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
               "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
    {.Key = "Jefe",
     .Data = "what do ya want for nothing?",
     .Sha224 = "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44",
     .Sha256 = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
     .Sha384 = "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649",
     .Sha512 = "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
               "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
    {.Key = std::string(20, '\xaa'),
     .Data = std::string(50, '\xdd'),
     .Sha224 = "7fb3cb3588c6c1f6ffa9694d7d6ad2649365b0c1f65d69d1ec8333ea",
     .Sha256 = "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe",
     .Sha384 = "88062608d3e6ad8a0aa2ace014c8a86f0aa635d947ac9febe83ef4e55966144b2a5ab39dc13814b94e3ab6e101a34f27",
     .Sha512 = "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39"
               "bf3e848279a722c806b485a47e67c807b946a337bee8942674278859e13292fb"},
    {.Key = Unhex("0102030405060708090a0b0c0d0e0f10111213141516171819"),
     .Data = std::string(50, '\xcd'),
     .Sha224 = "6c11506874013cac6a2abc1bb382627cec6a90d86efc012de7afec5a",
     .Sha256 = "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b",
     .Sha384 = "3e8a69b7783c25851933ab6290af6ca77a9981480850009cc5577c6e1f573b4e6801dd23c4a7d679ccf8a386c674cffb",
     .Sha512 = "b0ba465637458c6990e5a8c5f61d4af7e576d97ff94b872de76f8050361ee3db"
               "a91ca5c11aa25eb4d679275cc5788063a5f19741120c4f2de2adebeb10a298dd"},
    {.Key = std::string(20, '\x0c'),
     .Data = "Test With Truncation",
     .Sha224 = "0e2aea68a90c8d37c988bcdb9fca6fa8",
     .Sha256 = "a3b6167473100ee06e0c796c2955552b",
     .Sha384 = "3abf34c3503b2a23a46efc619baef897",
     .Sha512 = "415fad6271580a531d4179bc891d87a6"},
    {.Key = std::string(131, '\xaa'),
     .Data = kLongKeyHashFirst,
     .Sha224 = "95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e",
     .Sha256 = "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54",
     .Sha384 = "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952",
     .Sha512 = "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
               "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
    {.Key = std::string(131, '\xaa'),
     .Data = kRfc4231LongData,
     .Sha224 = "3a854166ac5d9f023f54d517d0b39dbd946770db9c2b95c9f6f565d1",
     .Sha256 = "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2",
     .Sha384 = "6617178e941f020d351e2f254e8fd32c602420feb0b8fb9adccebb82461e99c5a678cc31e799176d3860e6110c46523e",
     .Sha512 = "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944"
               "b6022cac3c4982b10d5eeb55c3e4de15134676fb6de0446065c97440fa8c6a58"},
};

struct THmacCase {
  const char* Name;  // OpenSSL's name of the digest
  std::string (*Hmac)(std::string_view, std::string_view);
  std::string (*Digest)(std::string_view);
  std::string THmacVector::*Expected;
  std::size_t BlockSize;
};

const THmacCase kHmacs[] = {
    {"md5", HmacMd5, DigestMd5, &THmacVector::Md5, 64},
    {"sha1", HmacSha1, DigestSha1, &THmacVector::Sha1, 64},
    {"sha224", HmacSha224, DigestSha224, &THmacVector::Sha224, 64},
    {"sha256", HmacSha256, DigestSha256, &THmacVector::Sha256, 64},
    {"sha384", HmacSha384, DigestSha384, &THmacVector::Sha384, 128},
    {"sha512", HmacSha512, DigestSha512, &THmacVector::Sha512, 128},
};

class HmacTest : public TEachImplementation {};

// Each code is the whole digest long; where the source gives a truncated code, that many leading
// bytes are compared, as a caller that truncates sends them.
TEST_P(HmacTest, PublishedVectors) {
  for (const auto& v : kVectors)
    for (const auto& h : kHmacs) {
      const std::string& expected = v.*h.Expected;
      if (expected.empty()) continue;
      SCOPED_TRACE(testing::Message() << h.Name << ": " << Hex(v.Key.substr(0, 8)) << " / " << v.Data.substr(0, 20));
      const std::string code = h.Hmac(v.Key, v.Data);
      ASSERT_EQ(code.size(), h.Digest("").size());
      EXPECT_EQ(Hex(code.substr(0, expected.size() / 2)), expected);
    }
}

// A key of exactly one block is used as it is; one byte more and it is digested first, so the two
// keys below (equal in their first block) must give different codes.
TEST_P(HmacTest, KeyOfOneBlockIsNotDigested) {
  for (const auto& h : kHmacs) {
    SCOPED_TRACE(h.Name);
    const std::string block(h.BlockSize, 'k');
    EXPECT_NE(h.Hmac(block, "data"), h.Hmac(block + "k", "data"));
    EXPECT_EQ(h.Hmac(block + "k", "data"), h.Hmac(h.Digest(block + "k"), "data"));
    EXPECT_NE(h.Hmac(block, "data"), h.Hmac(h.Digest(block), "data"));
  }
}

#ifdef DOVRANE_CRYPTO_ORACLE
// Random keys and data against OpenSSL: keys around the block (padded, used as they are, digested
// first) and data of every length up to two blocks, so that what follows the padded key ends on
// each side of the padding boundary and of the block boundary.
TEST_P(HmacTest, MatchesOpenSslAroundTheBlockBoundaries) {
  std::mt19937 random(2104);
  for (const auto& h : kHmacs) {
    const std::size_t block = h.BlockSize;
    for (std::size_t keyLength :
         {std::size_t(0), std::size_t(1), std::size_t(20), block - 1, block, block + 1, 2 * block + 3})
      for (std::size_t n = 0; n <= 2 * block + 2; ++n) {
        SCOPED_TRACE(testing::Message() << h.Name << ": key " << keyLength << ", data " << n);
        const std::string key = RandomBytes(random, keyLength), data = RandomBytes(random, n);
        ASSERT_EQ(Hex(h.Hmac(key, data)), Hex(OracleHmac(h.Name, key, data)));
      }
  }
}
#endif

DOVRANE_EACH_IMPLEMENTATION(HmacTest);

}  // namespace
