#include "crypto/hmac.h"

#include "crypto/bytes.h"
#include "crypto/digeststream.h"
#include "crypto/secretbytes.h"

namespace {

constexpr char InnerPad = 0x36, OuterPad = 0x5c;

void XorEach(TSecretBytes& bytes, char with) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes.data()[i] ^= with;
}

// H(K xor opad, H(K xor ipad, data)). One block holds K, then K xor ipad, then K xor opad; each
// pad and then the data go to a running digest in turn, so the data is never copied beside the pad.
template <typename TDigest>
std::string Hmac(std::string_view key, std::string_view data) {
  constexpr std::size_t blockSize = TDigest::BlockSize;
  TSecretBytes pad;
  if (key.size() > blockSize) {
    TSecretDigestStream<TDigest> keyDigest;
    keyDigest.Feed(key);
    pad = PadOrCut<TSecretBytes>(TSecretBytes(keyDigest.Finish()), blockSize, 0);
  } else {
    pad = PadOrCut<TSecretBytes>(key, blockSize, 0);
  }
  TSecretDigestStream<TDigest> inner;
  XorEach(pad, InnerPad);
  inner.Feed(pad);
  inner.Feed(data);
  const std::string innerDigest = inner.Finish();
  TSecretDigestStream<TDigest> outer;
  XorEach(pad, InnerPad ^ OuterPad);
  outer.Feed(pad);
  outer.Feed(innerDigest);
  return outer.Finish();
}

}  // namespace

std::string HmacMd5(std::string_view key, std::string_view data) { return Hmac<TMd5>(key, data); }
std::string HmacSha1(std::string_view key, std::string_view data) { return Hmac<TSha1>(key, data); }
std::string HmacSha224(std::string_view key, std::string_view data) { return Hmac<TSha224>(key, data); }
std::string HmacSha256(std::string_view key, std::string_view data) { return Hmac<TSha256>(key, data); }
std::string HmacSha384(std::string_view key, std::string_view data) { return Hmac<TSha384>(key, data); }
std::string HmacSha512(std::string_view key, std::string_view data) { return Hmac<TSha512>(key, data); }
