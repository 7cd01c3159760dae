#include "crypto/hmac.h"

#include "crypto/bytes.h"
#include "crypto/digests.h"
#include "crypto/secretbytes.h"

namespace {

constexpr std::size_t BlockSize = 64;  // MD5 and SHA-1 alike
constexpr char InnerPad = 0x36, OuterPad = 0x5c;

// The two digests as running computations, so that a pad and the data are fed one after the
// other and the data is never copied beside the pad. Once a pad is fed, the context's state is as
// good as the key for making codes, so it is wiped when the computation goes.
struct TMd5Stream {
  TMdContext Context;
  TMd5Stream() { MdStart(Context); }
  ~TMd5Stream() { WipeBytes(&Context, sizeof Context); }
  void Feed(std::string_view data) { MdFeed(Context, data, Md5Compress); }
  std::string Finish() { return MdFinish(Context, Md5Compress); }
};

struct TSha1Stream {
  TSha1Context Context;
  TSha1Stream() { Sha1Start(Context); }
  ~TSha1Stream() { WipeBytes(&Context, sizeof Context); }
  void Feed(std::string_view data) { Sha1Feed(Context, data); }
  std::string Finish() { return Sha1Finish(Context); }
};

template <typename Stream>
std::string Digest(std::string_view data) {
  Stream stream;
  stream.Feed(data);
  return stream.Finish();
}

void XorEach(TSecretBytes& bytes, char with) {
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes.data()[i] ^= with;
}

// H(K xor opad, H(K xor ipad, data)). One block holds K, then K xor ipad, then K xor opad.
template <typename Stream>
std::string Hmac(std::string_view key, std::string_view data) {
  TSecretBytes pad = key.size() > BlockSize ? PadOrCut<TSecretBytes>(TSecretBytes(Digest<Stream>(key)), BlockSize, 0)
                                            : PadOrCut<TSecretBytes>(key, BlockSize, 0);
  Stream inner;
  XorEach(pad, InnerPad);
  inner.Feed(pad);
  inner.Feed(data);
  const std::string innerDigest = inner.Finish();
  Stream outer;
  XorEach(pad, InnerPad ^ OuterPad);
  outer.Feed(pad);
  outer.Feed(innerDigest);
  return outer.Finish();
}

}  // namespace

std::string HmacMd5(std::string_view key, std::string_view data) { return Hmac<TMd5Stream>(key, data); }

std::string HmacSha1(std::string_view key, std::string_view data) { return Hmac<TSha1Stream>(key, data); }
