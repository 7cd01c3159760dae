#include "crypto/digests.h"

#include "crypto/digeststream.h"
#include "oracle.h"
#include "portable.h"
#include "testbytes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct TDigestVector {
  std::string Input;
  // hex, empty when the source gives none
  std::string Md5 = "", Sha1 = "", Sha224 = "", Sha256 = "", Sha384 = "", Sha512 = "";
};

const std::string kMillionA(1000000, 'a');
const std::string k448Bits = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string k896Bits =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// MD5: RFC 1321 appendix A.5 (the test suite), and MD5 of one million "a" as widely published.
// SHA-1 and SHA-2: the examples of FIPS 180-4 as NIST publishes them ("abc"; the 448-bit message
// for SHA-1, SHA-224 and SHA-256; the 896-bit message for SHA-384 and SHA-512) and one million
// "a" (FIPS 180-2 appendices A to D); the digests of the empty message as widely published.
const TDigestVector kDigestVectors[] = {
    {.Input = "",
     .Md5 = "d41d8cd98f00b204e9800998ecf8427e",
     .Sha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     .Sha224 = "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
     .Sha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     .Sha384 = "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
     .Sha512 = "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
               "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {.Input = "a", .Md5 = "0cc175b9c0f1b6a831c399e269772661"},
    {.Input = "abc",
     .Md5 = "900150983cd24fb0d6963f7d28e17f72",
     .Sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d",
     .Sha224 = "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
     .Sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     .Sha384 = "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
     .Sha512 = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
               "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {.Input = "message digest", .Md5 = "f96b697d7cb7938d525a2f31aaf161d0"},
    {.Input = "abcdefghijklmnopqrstuvwxyz", .Md5 = "c3fcd3d76192e4007dfb496cca67e13b"},
    {.Input = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     .Md5 = "d174ab98d277d9f5a5611c2c9f419d9f"},
    {.Input = "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     .Md5 = "57edf4a22be3c955ac49da2e2107b67a"},
    {.Input = k448Bits,
     .Sha1 = "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
     .Sha224 = "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525",
     .Sha256 = "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {.Input = k896Bits,
     .Sha384 = "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039",
     .Sha512 = "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
               "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    {.Input = kMillionA,
     .Md5 = "7707d6ae4e027c70eea2a935c2296f21",
     .Sha1 = "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
     .Sha224 = "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67",
     .Sha256 = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
     .Sha384 = "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985",
     .Sha512 = "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
               "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
};

// The running context fed the pieces one after the other, then finished.
template <typename TDigest>
std::string FedInPieces(const std::vector<std::string_view>& pieces) {
  typename TDigest::TContext context;
  TDigest::Start(context);
  for (std::string_view piece : pieces) TDigest::Feed(context, piece);
  return TDigest::Finish(context);
}

struct TDigestCase {
  const char* Oracle;  // OpenSSL's name of the digest
  std::string (*Digest)(std::string_view);
  std::string (*Stretch)(std::string_view, std::int32_t);
  std::string (*Pieces)(const std::vector<std::string_view>&);
  std::string TDigestVector::*Expected;
  std::size_t BlockSize;
};

const TDigestCase kDigests[] = {
    {"md5", DigestMd5, StretchDigestMd5, FedInPieces<TMd5>, &TDigestVector::Md5, 64},
    {"sha1", DigestSha1, StretchDigestSha1, FedInPieces<TSha1>, &TDigestVector::Sha1, 64},
    {"sha224", DigestSha224, StretchDigestSha224, FedInPieces<TSha224>, &TDigestVector::Sha224, 64},
    {"sha256", DigestSha256, StretchDigestSha256, FedInPieces<TSha256>, &TDigestVector::Sha256, 64},
    {"sha384", DigestSha384, StretchDigestSha384, FedInPieces<TSha384>, &TDigestVector::Sha384, 128},
    {"sha512", DigestSha512, StretchDigestSha512, FedInPieces<TSha512>, &TDigestVector::Sha512, 128},
};

class DigestTest : public TEachImplementation {};

TEST_P(DigestTest, PublishedVectors) {
  for (const auto& v : kDigestVectors)
    for (const auto& d : kDigests) {
      const std::string& expected = v.*d.Expected;
      if (expected.empty()) continue;
      SCOPED_TRACE(testing::Message() << d.Oracle << " of " << v.Input.substr(0, 40));
      EXPECT_EQ(Hex(d.Digest(v.Input)), expected);
    }
}

// Every length from 0 to 300 (one to five blocks of 64 bytes, three of 128), random contents with
// zero bytes among them, against OpenSSL.
TEST_P(DigestTest, EveryLengthMatchesOpenSsl) {
  std::mt19937 random(1321);
  for (std::size_t n = 0; n <= 300; ++n) {
    const std::string data = RandomBytes(random, n);
    for (const auto& d : kDigests) ASSERT_EQ(Hex(d.Digest(data)), Hex(OracleDigest(d.Oracle, data))) << d.Oracle << n;
  }
}

// The lengths around the padding boundary of each block size (the length field fits after the
// 0x80 byte up to 55 bytes of a 64-byte block, 111 of a 128-byte block, and needs another block
// beyond), fed whole and cut in two at every position.
TEST_P(DigestTest, PaddingBoundaries) {
  std::mt19937 random(56);
  for (const auto& d : kDigests) {
    const std::size_t field = d.BlockSize - d.BlockSize / 8;
    for (std::size_t n : {field - 1, field, d.BlockSize - 1, d.BlockSize, d.BlockSize + 1, d.BlockSize + field - 1,
                          d.BlockSize + field, 2 * d.BlockSize - 1, 2 * d.BlockSize, 2 * d.BlockSize + 1}) {
      const std::string data = RandomBytes(random, n);
      const std::string expected = OracleDigest(d.Oracle, data);
      for (std::size_t cut = 0; cut <= n; ++cut) {
        SCOPED_TRACE(testing::Message() << d.Oracle << ": " << n << " bytes cut at " << cut);
        const std::string_view whole(data);
        ASSERT_EQ(Hex(d.Pieces({whole.substr(0, cut), whole.substr(cut)})), Hex(expected));
      }
    }
  }
}

// The running contexts give the digest of everything fed, however it was cut: random pieces, some
// empty, some spanning several blocks.
TEST_P(DigestTest, PiecesGiveTheDigestOfTheWhole) {
  std::mt19937 random(180);
  for (int trial = 0; trial < 200; ++trial) {
    const std::string data = RandomBytes(random, random() % 1000);
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < data.size();) {
      const std::size_t n = std::min<std::size_t>(random() % 300, data.size() - at);
      pieces.push_back(std::string_view(data).substr(at, n));
      at += n;
    }
    for (const auto& d : kDigests)
      ASSERT_EQ(Hex(d.Pieces(pieces)), Hex(OracleDigest(d.Oracle, data))) << d.Oracle << " " << data.size();
  }
}

// The SHA-256 compression of the processor's instructions and the portable one agree, block after
// block, with and without a partial block waiting (the suites run each once besides).
TEST(DigestImplementations, ShaExtensionsAgreeWithThePortableCode) {
  if (!CpuHasShaNi()) GTEST_SKIP() << "no SHA extensions here";
  std::mt19937 random(2564);
  for (std::size_t n = 0; n <= 1000; n += 1 + random() % 37) {
    const std::string data = RandomBytes(random, n);
    const std::string accelerated = DigestSha256(data);
    UsePortableCryptoOnly(true);
    const std::string portable = DigestSha256(data);
    UsePortableCryptoOnly(false);
    ASSERT_EQ(Hex(accelerated), Hex(portable)) << n;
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

// The stretch equals OpenSSL's digest of the stream written out: short passwords (one piece holds
// many copies), a password that divides the length, one longer than the length, passwords longer
// than a feed piece, and random passwords stretched to the 1048576 bytes of RFC 3414 and RFC 7860.
TEST_P(DigestTest, StretchEqualsDigestOfTheRepeatedStream) {
  struct TCase {
    std::size_t PasswordLength;
    std::int32_t Length;
  };
  const TCase cases[] = {{1, 1},       {1, 64},      {1, 4097},     {3, 1000},    {8, 65536},    {10, 4096 * 3 + 5},
                         {63, 777},    {64, 64},     {65, 9000},    {100, 50},    {100, 100},    {127, 4096 + 128},
                         {128, 128},   {129, 300},   {4095, 20000}, {4096, 8192}, {5000, 12345}, {9000, 100},
                         {1, 1048576}, {8, 1048576}, {31, 1048576}};
  std::mt19937 random(3414);
  for (const auto& c : cases) {
    const std::string password = RandomBytes(random, c.PasswordLength);
    const std::string stream = Repeated(password, c.Length);
    for (const auto& d : kDigests) {
      SCOPED_TRACE(testing::Message() << d.Oracle << ": " << c.PasswordLength << " bytes to " << c.Length);
      EXPECT_EQ(Hex(d.Stretch(password, c.Length)), Hex(OracleDigest(d.Oracle, stream)));
    }
  }
}

TEST_P(DigestTest, StretchOfNothing) {
  for (const auto& d : kDigests) {
    SCOPED_TRACE(d.Oracle);
    // No password: no key, told apart from every digest by its length.
    EXPECT_EQ(d.Stretch("", 1048576), "");
    EXPECT_EQ(d.Stretch("", 0), "");
    // No length: the digest of the empty stream.
    for (std::int32_t length : {0, -1, INT32_MIN}) EXPECT_EQ(d.Stretch("maplesyrup", length), d.Digest(""));
  }
}

DOVRANE_EACH_IMPLEMENTATION(DigestTest);

}  // namespace
