// HMAC and the password stretch give nothing made from a key or a password back to the allocator
// unwiped: every block freed while they run is searched (tests/common/freedblocks.h), which is why
// this is a program of its own.
#include "crypto/digests.h"
#include "crypto/hmac.h"
#include "testbytes.h"
#include "tests/common/freedblocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct TDigestKind {
  const char* Name;
  std::string (*Hmac)(std::string_view, std::string_view);
  std::string (*Digest)(std::string_view);
  std::string (*Stretch)(std::string_view, std::int32_t);
  std::size_t BlockSize;
};

const TDigestKind kKinds[] = {
    {"MD5", HmacMd5, DigestMd5, StretchDigestMd5, 64},
    {"SHA-1", HmacSha1, DigestSha1, StretchDigestSha1, 64},
    {"SHA-224", HmacSha224, DigestSha224, StretchDigestSha224, 64},
    {"SHA-256", HmacSha256, DigestSha256, StretchDigestSha256, 64},
    {"SHA-384", HmacSha384, DigestSha384, StretchDigestSha384, 128},
    {"SHA-512", HmacSha512, DigestSha512, StretchDigestSha512, 128},
};

std::string XorEach(std::string bytes, char with) {
  for (char& c : bytes) c ^= with;
  return bytes;
}

TEST(FreedMemory, TheSearchFindsABlockFreedUnwiped) {
  const std::string secret = "0123456789abcdef";
  const std::vector<int> found = FoundInFreedBlocks({secret}, [&] { delete new std::string(secret + "!"); });
  EXPECT_GT(found[0], 0);
}

// Sixteen bytes of each secret are searched for, so that a copy of part of one is found too: the
// key, the key digested when it is longer than the block, and the padded key xor each pad.
TEST(FreedMemory, HoldsNothingMadeFromAnHmacKey) {
  std::mt19937 random(2104);
  for (const auto& kind : kKinds)
    for (const std::size_t keyLength : {std::size_t(20), kind.BlockSize + 5}) {
      SCOPED_TRACE(testing::Message() << kind.Name << ", key of " << keyLength);
      const std::string key = RandomBytes(random, keyLength), data = RandomBytes(random, 500);
      const std::string used = keyLength > kind.BlockSize ? kind.Digest(key) : key;
      const std::vector<std::string> secrets = {key.substr(0, 16), used.substr(0, 16),
                                                XorEach(used.substr(0, 16), 0x36), XorEach(used.substr(0, 16), 0x5c)};
      std::string code;
      const std::vector<int> found = FoundInFreedBlocks(secrets, [&] { code = kind.Hmac(key, data); });
      EXPECT_EQ(code, kind.Hmac(key, data));
      for (std::size_t i = 0; i < secrets.size(); ++i) EXPECT_EQ(found[i], 0) << "secret " << i;
    }
}

// The stretch repeats the password into a window of its own, which goes back holding zeros.
TEST(FreedMemory, HoldsNoRepeatedPasswordAfterAStretch) {
  const std::string password = "maple syrup!";
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    std::string ku;
    const std::vector<int> found =
        FoundInFreedBlocks({password + password}, [&] { ku = kind.Stretch(password, 1048576); });
    EXPECT_EQ(ku.size(), kind.Digest("").size());
    EXPECT_EQ(found[0], 0);
  }
}

}  // namespace
