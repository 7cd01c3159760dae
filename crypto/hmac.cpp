#include "crypto/hmac.h"

#include "crypto/bytes.h"
#include "crypto/digests.h"

namespace {

constexpr std::size_t BlockSize = 64;  // MD5 and SHA-1 alike

using TDigest = std::string (*)(std::string_view);

// H(K xor opad, H(K xor ipad, data)).
std::string Hmac(TDigest digest, std::string_view key, std::string_view data) {
  const std::string blockKey = PadOrCut(key.size() > BlockSize ? digest(key) : std::string(key), BlockSize, 0);
  std::string inner = XorBytes(blockKey, std::string(BlockSize, '\x36'));
  inner.append(data);
  std::string outer = XorBytes(blockKey, std::string(BlockSize, '\x5c'));
  outer += digest(inner);
  return digest(outer);
}

}  // namespace

std::string HmacMd5(std::string_view key, std::string_view data) { return Hmac(DigestMd5, key, data); }

std::string HmacSha1(std::string_view key, std::string_view data) { return Hmac(DigestSha1, key, data); }
