#pragma once

#include "crypto/digests.h"
#include "crypto/secretbytes.h"

#include <cstddef>
#include <string>
#include <string_view>

// Each digest of digests.h as one type, for the code that is written once for all of them (HMAC,
// the password stretch): its context, its block size and its running routines.
template <typename Context, std::size_t Block, void (*StartFn)(Context&), void (*FeedFn)(Context&, std::string_view),
          std::string (*FinishFn)(Context&)>
struct TDigestKind {
  using TContext = Context;
  static constexpr std::size_t BlockSize = Block;
  static void Start(Context& context) { StartFn(context); }
  static void Feed(Context& context, std::string_view data) { FeedFn(context, data); }
  static std::string Finish(Context& context) { return FinishFn(context); }
};

inline void Md5Feed(TMdContext& context, std::string_view data) { MdFeed(context, data, Md5Compress); }
inline std::string Md5Finish(TMdContext& context) { return MdFinish(context, Md5Compress); }

using TMd5 = TDigestKind<TMdContext, 64, MdStart, Md5Feed, Md5Finish>;
using TSha1 = TDigestKind<TSha1Context, 64, Sha1Start, Sha1Feed, Sha1Finish>;
using TSha224 = TDigestKind<TSha256Context, 64, Sha224Start, Sha256Feed, Sha224Finish>;
using TSha256 = TDigestKind<TSha256Context, 64, Sha256Start, Sha256Feed, Sha256Finish>;
using TSha384 = TDigestKind<TSha512Context, 128, Sha384Start, Sha512Feed, Sha384Finish>;
using TSha512 = TDigestKind<TSha512Context, 128, Sha512Start, Sha512Feed, Sha512Finish>;

// A running digest of secret bytes (a padded key, a password). Once they are fed, its state is as
// good as the secret for making codes or keys, so it is overwritten with zeros when the stream goes.
template <typename TDigest>
class TSecretDigestStream {
 public:
  TSecretDigestStream() { TDigest::Start(FContext); }
  ~TSecretDigestStream() { WipeBytes(&FContext, sizeof FContext); }
  TSecretDigestStream(const TSecretDigestStream&) = delete;
  TSecretDigestStream& operator=(const TSecretDigestStream&) = delete;

  void Feed(std::string_view data) { TDigest::Feed(FContext, data); }
  // The context is spent.
  std::string Finish() { return TDigest::Finish(FContext); }

 private:
  typename TDigest::TContext FContext;
};
