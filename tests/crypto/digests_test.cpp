#include "crypto/digests.h"

#include "oracle.h"
#include "portable.h"
#include "testbytes.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct TDigestVector {
  std::string Input;
  std::string Md5;   // hex, empty when the source gives none
  std::string Sha1;  // hex, empty when the source gives none
};

// MD5: RFC 1321 appendix A.5 (the test suite), and MD5 of one million "a" as widely published.
// SHA-1: FIPS 180-2 appendix A ("abc", the 448-bit message, one million "a"); SHA-1 of the empty
// message from NIST's published examples.
const TDigestVector kDigestVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"a", "0cc175b9c0f1b6a831c399e269772661", ""},
    {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", ""},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b", ""},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f", ""},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a", ""},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

class DigestTest : public TEachImplementation {};

TEST_P(DigestTest, PublishedVectors) {
  for (const auto& v : kDigestVectors) {
    SCOPED_TRACE(v.Input.substr(0, 40));
    if (!v.Md5.empty()) {
      EXPECT_EQ(Hex(DigestMd5(v.Input)), v.Md5);
    }
    if (!v.Sha1.empty()) {
      EXPECT_EQ(Hex(DigestSha1(v.Input)), v.Sha1);
    }
  }
}

// Every length from 0 to 300 (one to five blocks), random contents with zero bytes among them,
// against OpenSSL.
TEST_P(DigestTest, EveryLengthMatchesOpenSsl) {
  std::mt19937 random(1321);
  for (std::size_t n = 0; n <= 300; ++n) {
    SCOPED_TRACE(n);
    const std::string data = RandomBytes(random, n);
    ASSERT_EQ(DigestMd5(data), OracleDigest("md5", data));
    ASSERT_EQ(DigestSha1(data), OracleDigest("sha1", data));
  }
}

// The lengths around the padding boundary (the length field fits after the 0x80 byte up to 55
// bytes, and needs a second block from 56), fed whole and cut in two at every position.
TEST_P(DigestTest, PaddingBoundaries) {
  std::mt19937 random(56);
  for (std::size_t n : {55, 56, 63, 64, 65, 119, 120, 127, 128, 129}) {
    const std::string data = RandomBytes(random, n);
    const std::string md5 = OracleDigest("md5", data), sha1 = OracleDigest("sha1", data);
    for (std::size_t cut = 0; cut <= n; ++cut) {
      SCOPED_TRACE(testing::Message() << n << " bytes cut at " << cut);
      TMdContext md;
      TSha1Context sha;
      MdStart(md);
      Sha1Start(sha);
      MdFeed(md, std::string_view(data).substr(0, cut), Md5Compress);
      MdFeed(md, std::string_view(data).substr(cut), Md5Compress);
      Sha1Feed(sha, std::string_view(data).substr(0, cut));
      Sha1Feed(sha, std::string_view(data).substr(cut));
      ASSERT_EQ(MdFinish(md, Md5Compress), md5);
      ASSERT_EQ(Sha1Finish(sha), sha1);
    }
  }
}

// The running contexts give the digest of everything fed, however it was cut.
TEST_P(DigestTest, PiecesGiveTheDigestOfTheWhole) {
  std::mt19937 random(180);
  for (int trial = 0; trial < 200; ++trial) {
    const std::string data = RandomBytes(random, random() % 700);
    TMdContext md;
    TSha1Context sha;
    MdStart(md);
    Sha1Start(sha);
    for (std::size_t at = 0; at < data.size();) {
      const std::size_t n = std::min<std::size_t>(random() % 130, data.size() - at);
      MdFeed(md, std::string_view(data).substr(at, n), Md5Compress);
      Sha1Feed(sha, std::string_view(data).substr(at, n));
      at += n;
    }
    SCOPED_TRACE(data.size());
    ASSERT_EQ(MdFinish(md, Md5Compress), OracleDigest("md5", data));
    ASSERT_EQ(Sha1Finish(sha), OracleDigest("sha1", data));
  }
}

// RFC 3414, appendix A.3.1 and A.3.2: "maplesyrup" stretched to 1048576 bytes (Ku), and the key
// localised to engine ID 00000000 00000000 00000002 as digest(Ku + engine ID + Ku).
TEST_P(DigestTest, Rfc3414PasswordToKey) {
  const std::string engine = Unhex("000000000000000000000002");
  const std::string md5Ku = StretchDigestMd5("maplesyrup", 1048576);
  EXPECT_EQ(Hex(md5Ku), "9faf3283884e92834ebc9847d8edd963");
  EXPECT_EQ(Hex(DigestMd5(md5Ku + engine + md5Ku)), "526f5eed9fcce26f8964c2930787d82b");
  const std::string shaKu = StretchDigestSha1("maplesyrup", 1048576);
  EXPECT_EQ(Hex(shaKu), "9fb5cc0381497b3793528939ff788d5d79145211");
  EXPECT_EQ(Hex(DigestSha1(shaKu + engine + shaKu)), "6695febc9288e36282235fc7151f128497b38f3f");
}

std::string Repeated(std::string_view password, std::size_t length) {
  std::string stream;
  while (stream.size() < length) stream += password;
  return stream.substr(0, length);
}

// The stretch equals the digest of the stream written out: short passwords (one piece holds many
// copies), a password that divides the length, one longer than the length, and passwords longer
// than a feed piece.
TEST_P(DigestTest, StretchEqualsDigestOfTheRepeatedStream) {
  struct TCase {
    std::size_t PasswordLength;
    std::int32_t Length;
  };
  const TCase cases[] = {{1, 1},       {1, 64},       {1, 4097},   {3, 1000},   {8, 65536}, {10, 4096 * 3 + 5},
                         {63, 777},    {64, 64},      {65, 9000},  {100, 50},   {100, 100}, {4095, 20000},
                         {4096, 8192}, {5000, 12345}, {9000, 100}, {1, 1048576}};
  std::mt19937 random(3414);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.PasswordLength << " bytes to " << c.Length);
    const std::string password = RandomBytes(random, c.PasswordLength);
    const std::string stream = Repeated(password, c.Length);
    EXPECT_EQ(StretchDigestMd5(password, c.Length), DigestMd5(stream));
    EXPECT_EQ(StretchDigestSha1(password, c.Length), DigestSha1(stream));
  }
}

TEST_P(DigestTest, StretchOfNothing) {
  // No password: no key, told apart from every digest by its length.
  EXPECT_EQ(StretchDigestMd5("", 1048576), "");
  EXPECT_EQ(StretchDigestSha1("", 1048576), "");
  EXPECT_EQ(StretchDigestMd5("", 0), "");
  // No length: the digest of the empty stream.
  for (std::int32_t length : {0, -1, INT32_MIN}) {
    EXPECT_EQ(StretchDigestMd5("maplesyrup", length), DigestMd5(""));
    EXPECT_EQ(StretchDigestSha1("maplesyrup", length), DigestSha1(""));
  }
}

DOVRANE_EACH_IMPLEMENTATION(DigestTest);

}  // namespace
