#include "crypto/digests.h"

#include "crypto/byteorder.h"
#include "crypto/bytes.h"
#include "crypto/cpufeatures.h"
#include "crypto/digeststream.h"
#include "crypto/secretbytes.h"
#include "crypto/sha1ni.h"
#include "crypto/sha256ni.h"
#include "crypto/sha2constants.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// ---- MD5 (RFC 1321) ----

constexpr std::array<std::uint32_t, 64> kMd5Sines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<int, 16> kMd5Shifts = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

// Step I of the 64: the roles of A, B, C, D rotate one word per step, so the words never move.
// The message words are read from the block where each step needs them: as operands of the adds,
// with no copy of the block made first.
template <int I>
inline void Md5Step(std::array<std::uint32_t, 4>& v, const std::uint8_t* block) {
  constexpr int a = (64 - I) % 4, b = (65 - I) % 4, c = (66 - I) % 4, d = (67 - I) % 4;
  constexpr int round = I / 16;
  constexpr int word = round == 0 ? I : round == 1 ? (5 * I + 1) % 16 : round == 2 ? (3 * I + 5) % 16 : (7 * I) % 16;
  std::uint32_t sum = v[a] + LoadLe32(block + 4 * word) + kMd5Sines[I];
  if constexpr (round == 0) {
    sum += v[d] ^ (v[b] & (v[c] ^ v[d]));
  } else if constexpr (round == 1) {
    // The two terms of G never share a set bit, so they can be added one after the other.
    sum += ~v[d] & v[c];
    sum += v[d] & v[b];
  } else if constexpr (round == 2) {
    sum += v[b] ^ (v[c] ^ v[d]);
  } else {
    sum += v[c] ^ (v[b] | ~v[d]);
  }
  v[a] = v[b] + std::rotl(sum, kMd5Shifts[round * 4 + I % 4]);
}

template <std::size_t... I>
inline void Md5Steps(std::array<std::uint32_t, 4>& v, const std::uint8_t* block, std::index_sequence<I...>) {
  (Md5Step<I>(v, block), ...);
}

// ---- SHA-1 (FIPS 180-4) ----

template <int T>
inline void Sha1Step(std::array<std::uint32_t, 5>& v, std::array<std::uint32_t, 16>& w) {
  constexpr int a = (5 - T % 5) % 5, b = (6 - T % 5) % 5, c = (7 - T % 5) % 5, d = (8 - T % 5) % 5, e = (9 - T % 5) % 5;
  if constexpr (T >= 16) w[T & 15] = std::rotl(w[(T - 3) & 15] ^ w[(T - 8) & 15] ^ w[(T - 14) & 15] ^ w[T & 15], 1);
  std::uint32_t f, k;
  if constexpr (T < 20) {
    f = v[d] ^ (v[b] & (v[c] ^ v[d]));
    k = 0x5a827999;
  } else if constexpr (T < 40) {
    f = v[b] ^ v[c] ^ v[d];
    k = 0x6ed9eba1;
  } else if constexpr (T < 60) {
    f = (v[b] & v[c]) | (v[d] & (v[b] | v[c]));
    k = 0x8f1bbcdc;
  } else {
    f = v[b] ^ v[c] ^ v[d];
    k = 0xca62c1d6;
  }
  v[e] += std::rotl(v[a], 5) + f + k + w[T & 15];
  v[b] = std::rotl(v[b], 30);
}

template <std::size_t... T>
inline void Sha1Steps(std::array<std::uint32_t, 5>& v, std::array<std::uint32_t, 16>& w, std::index_sequence<T...>) {
  (Sha1Step<T>(v, w), ...);
}

void Sha1BlocksPortable(std::array<std::uint32_t, 5>& hash, std::span<const std::uint8_t> blocks) {
  for (std::size_t at = 0; at + 64 <= blocks.size(); at += 64) {
    std::array<std::uint32_t, 16> w;
    for (int i = 0; i < 16; ++i) w[i] = LoadBe32(&blocks[at + 4 * i]);
    std::array<std::uint32_t, 5> v = hash;
    Sha1Steps(v, w, std::make_index_sequence<80>{});
    for (int i = 0; i < 5; ++i) hash[i] += v[i];
  }
}

// Whole 64-byte blocks straight from the input.
void Sha1Blocks(std::array<std::uint32_t, 5>& hash, std::span<const std::uint8_t> blocks) {
  if (CpuHasShaNi())
    Sha1BlocksShaNi(hash, blocks);
  else
    Sha1BlocksPortable(hash, blocks);
}

// ---- SHA-2 (FIPS 180-4) ----

// What SHA-256 and SHA-512 do not share: the word, the number of rounds, the constants and the
// rotations of the four sigma functions (the last of small sigma's three is a shift).
struct TSha256Rounds {
  using TWord = std::uint32_t;
  static constexpr int Rounds = 64;
  static constexpr const std::array<std::uint32_t, 64>& K = kSha256Constants;
  static constexpr int BigSigma0[3] = {2, 13, 22}, BigSigma1[3] = {6, 11, 25};
  static constexpr int SmallSigma0[3] = {7, 18, 3}, SmallSigma1[3] = {17, 19, 10};
};

struct TSha512Rounds {
  using TWord = std::uint64_t;
  static constexpr int Rounds = 80;
  static constexpr const std::array<std::uint64_t, 80>& K = kSha512Constants;
  static constexpr int BigSigma0[3] = {28, 34, 39}, BigSigma1[3] = {14, 18, 41};
  static constexpr int SmallSigma0[3] = {1, 8, 7}, SmallSigma1[3] = {19, 61, 6};
};

template <typename TWord>
constexpr TWord BigSigma(TWord x, const int (&r)[3]) {
  return std::rotr(x, r[0]) ^ std::rotr(x, r[1]) ^ std::rotr(x, r[2]);
}

template <typename TWord>
constexpr TWord SmallSigma(TWord x, const int (&r)[3]) {
  return std::rotr(x, r[0]) ^ std::rotr(x, r[1]) ^ (x >> r[2]);
}

// Round T, with the roles of A to H rotating one word per round like MD5's steps, and the message
// schedule formed in place in a ring of 16 words. Unless told to inline every round into the block
// loop, GCC leaves some of them as calls, or the rounds as one call, either way with the working
// words in memory instead of registers, at half the speed.
template <typename S, int T>
[[gnu::always_inline]] inline void Sha2Round(std::array<typename S::TWord, 8>& v,
                                             std::array<typename S::TWord, 16>& w) {
  using TWord = typename S::TWord;
  constexpr int a = (8 - T % 8) % 8, b = (9 - T % 8) % 8, c = (10 - T % 8) % 8, d = (11 - T % 8) % 8,
                e = (12 - T % 8) % 8, f = (13 - T % 8) % 8, g = (14 - T % 8) % 8, h = (15 - T % 8) % 8;
  if constexpr (T >= 16)
    w[T & 15] +=
        SmallSigma(w[(T - 2) & 15], S::SmallSigma1) + w[(T - 7) & 15] + SmallSigma(w[(T - 15) & 15], S::SmallSigma0);
  const TWord t1 = v[h] + BigSigma(v[e], S::BigSigma1) + (v[g] ^ (v[e] & (v[f] ^ v[g]))) + S::K[T] + w[T & 15];
  // Maj in a form whose a xor b is the next round's b xor c, which the compiler keeps.
  const TWord t2 = BigSigma(v[a], S::BigSigma0) + (v[b] ^ ((v[a] ^ v[b]) & (v[b] ^ v[c])));
  v[d] += t1;
  v[h] = t1 + t2;
}

template <typename S, std::size_t... T>
[[gnu::always_inline]] inline void Sha2Rounds(std::array<typename S::TWord, 8>& v, std::array<typename S::TWord, 16>& w,
                                              std::index_sequence<T...>) {
  (Sha2Round<S, T>(v, w), ...);
}

template <typename S>
void Sha2BlocksPortable(std::array<typename S::TWord, 8>& hash, std::span<const std::uint8_t> blocks) {
  using TWord = typename S::TWord;
  constexpr std::size_t blockSize = 16 * sizeof(TWord);
  for (std::size_t at = 0; at + blockSize <= blocks.size(); at += blockSize) {
    std::array<TWord, 16> w;
    for (std::size_t i = 0; i < 16; ++i) {
      const std::uint8_t* word = &blocks[at + sizeof(TWord) * i];
      if constexpr (sizeof(TWord) == 4)
        w[i] = LoadBe32(word);
      else
        w[i] = LoadBe64(word);
    }
    std::array<TWord, 8> v = hash;
    Sha2Rounds<S>(v, w, std::make_index_sequence<S::Rounds>{});
    for (int i = 0; i < 8; ++i) hash[i] += v[i];
  }
}

// Whole 64-byte blocks straight from the input.
void Sha256Blocks(std::array<std::uint32_t, 8>& hash, std::span<const std::uint8_t> blocks) {
  if (CpuHasShaNi())
    Sha256BlocksShaNi(hash, blocks);
  else
    Sha2BlocksPortable<TSha256Rounds>(hash, blocks);
}

// ---- Password stretch (RFC 3414 A.2) ----

// Pieces of the repeated password are fed this many bytes at a time: whole blocks of 64 and of
// 128 bytes alike, so that every digest compresses them straight from the window.
constexpr std::size_t kStretchPiece = 4096;

// Calls feed with consecutive pieces of the first `length` bytes of password (not empty)
// repeated; their concatenation is that stream.
template <typename Feed>
void FeedRepeated(std::string_view password, std::int32_t length, Feed feed) {
  if (length <= 0) return;
  const std::size_t total = static_cast<std::size_t>(length);
  const std::size_t p = password.size();
  if (p >= kStretchPiece) {
    for (std::size_t i = 0; i < total / p; ++i) feed(password);
    feed(password.substr(0, total % p));
    return;
  }
  // Every piece of the stream starts somewhere in the first p bytes of this window, and a short
  // password costs as few feeds as a long one.
  // It is the password many times over, so it is wiped when it goes.
  TSecretBytes window;
  window.reserve(p + kStretchPiece + p);
  while (window.size() < p + kStretchPiece) window.append(password);
  const std::string_view view(window);
  for (std::size_t fed = 0; fed < total;) {
    const std::size_t n = std::min(kStretchPiece, total - fed);
    feed(view.substr(fed % p, n));
    fed += n;
  }
}

}  // namespace

// ---- MD5 compression ----

// The chaining words stay in registers from block to block.
void Md5Compress(std::array<std::uint32_t, 4>& state, std::span<const std::uint8_t> blocks) {
  std::array<std::uint32_t, 4> h = state;
  for (std::size_t at = 0; at + 64 <= blocks.size(); at += 64) {
    std::array<std::uint32_t, 4> v = h;
    Md5Steps(v, &blocks[at], std::make_index_sequence<64>{});
    for (int i = 0; i < 4; ++i) h[i] += v[i];
  }
  state = h;
}

// ---- The framing every digest shares ----

namespace {

// Merkle-Damgard framing over blocks of N bytes: Blocks(span) compresses a whole number of blocks.
// Adds `in` to a buffer that holds `fill` bytes; whole blocks are compressed straight from the
// input, the rest is kept. Returns the new fill.
template <std::size_t N, class TBlocks>
std::size_t FeedBlocks(std::array<std::uint8_t, N>& buffer, std::size_t fill, std::span<const std::uint8_t> in,
                       TBlocks blocks) {
  if (fill > 0) {
    const std::size_t take = std::min(N - fill, in.size());
    std::copy_n(in.begin(), take, buffer.begin() + fill);
    in = in.subspan(take);
    fill += take;
    if (fill < N) return fill;
    blocks(std::span<const std::uint8_t>(buffer));
  }
  const std::size_t whole = in.size() / N * N;
  if (whole > 0) blocks(in.first(whole));
  std::copy(in.begin() + whole, in.end(), buffer.begin());
  return in.size() - whole;
}

// The padding: 0x80, zeros, and the bit count in the last N / 8 bytes of the last block, in the
// digest's byte order (StoreCount writes it there, the bytes being zero before). The buffer is
// left zeroed: it held the input.
template <std::size_t N, class TBlocks, class TStoreCount>
void FinishBlocks(std::array<std::uint8_t, N>& buffer, std::size_t fill, TStoreCount storeCount, TBlocks blocks) {
  constexpr std::size_t countAt = N - N / 8;
  buffer[fill] = 0x80;
  std::fill(buffer.begin() + fill + 1, buffer.end(), 0);
  if (fill >= countAt) {
    blocks(std::span<const std::uint8_t>(buffer));
    buffer.fill(0);
  }
  storeCount(&buffer[countAt]);
  blocks(std::span<const std::uint8_t>(buffer));
  buffer.fill(0);
}

// The first `words` words of hash, each most significant byte first.
template <typename TWord, std::size_t N>
std::string BigEndianDigest(const std::array<TWord, N>& hash, std::size_t words) {
  std::string digest(words * sizeof(TWord), '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(digest.data());
  for (std::size_t i = 0; i < words; ++i) {
    if constexpr (sizeof(TWord) == 4)
      StoreBe32(out + 4 * i, hash[i]);
    else
      StoreBe64(out + 8 * i, hash[i]);
  }
  return digest;
}

// The SHA-2 variants of one word size differ only in their initial hash (FIPS 180-4, 5.3).
template <typename TContext>
void StartSha2(TContext& context, const decltype(TContext::Hash)& initial) {
  context.BitCount = 0;
  context.Buffer.fill(0);
  context.Fill = 0;
  context.Hash = initial;
}

}  // namespace

// ---- MD5 context ----

void MdStart(TMdContext& context) {
  context.State = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  context.BitCount = 0;
  context.Buffer.fill(0);
}

void MdFeed(TMdContext& context, std::string_view data, TMdCompress compress) {
  const std::size_t fill = (context.BitCount >> 3) & 63;
  context.BitCount += std::uint64_t(data.size()) << 3;
  FeedBlocks(context.Buffer, fill, AsOctets(data),
             [&](std::span<const std::uint8_t> blocks) { compress(context.State, blocks); });
}

std::string MdFinish(TMdContext& context, TMdCompress compress) {
  FinishBlocks(
      context.Buffer, (context.BitCount >> 3) & 63,
      [&](std::uint8_t* at) {
        StoreLe32(at, std::uint32_t(context.BitCount));
        StoreLe32(at + 4, std::uint32_t(context.BitCount >> 32));
      },
      [&](std::span<const std::uint8_t> block) { compress(context.State, block); });
  std::string digest(16, '\0');
  for (int i = 0; i < 4; ++i) StoreLe32(reinterpret_cast<std::uint8_t*>(&digest[4 * i]), context.State[i]);
  return digest;
}

// ---- SHA-1 context ----

void Sha1Start(TSha1Context& context) {
  context.BitCount = 0;
  context.Buffer.fill(0);
  context.Fill = 0;
  context.Hash = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
}

void Sha1Feed(TSha1Context& context, std::string_view data) {
  context.BitCount += std::uint64_t(data.size()) << 3;
  context.Fill = static_cast<std::uint32_t>(
      FeedBlocks(context.Buffer, context.Fill, AsOctets(data),
                 [&](std::span<const std::uint8_t> blocks) { Sha1Blocks(context.Hash, blocks); }));
}

std::string Sha1Finish(TSha1Context& context) {
  FinishBlocks(
      context.Buffer, context.Fill,
      [&](std::uint8_t* at) {
        StoreBe32(at, std::uint32_t(context.BitCount >> 32));
        StoreBe32(at + 4, std::uint32_t(context.BitCount));
      },
      [&](std::span<const std::uint8_t> block) { Sha1Blocks(context.Hash, block); });
  context.Fill = 0;
  return BigEndianDigest(context.Hash, 5);
}

// ---- SHA-224 and SHA-256 contexts ----

void Sha224Start(TSha256Context& context) {
  StartSha2(context, {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939, 0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4});
}

void Sha256Start(TSha256Context& context) {
  StartSha2(context, {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19});
}

void Sha256Feed(TSha256Context& context, std::string_view data) {
  context.BitCount += std::uint64_t(data.size()) << 3;
  context.Fill = static_cast<std::uint32_t>(
      FeedBlocks(context.Buffer, context.Fill, AsOctets(data),
                 [&](std::span<const std::uint8_t> blocks) { Sha256Blocks(context.Hash, blocks); }));
}

namespace {

void Sha256Pad(TSha256Context& context) {
  FinishBlocks(
      context.Buffer, context.Fill,
      [&](std::uint8_t* at) {
        StoreBe32(at, std::uint32_t(context.BitCount >> 32));
        StoreBe32(at + 4, std::uint32_t(context.BitCount));
      },
      [&](std::span<const std::uint8_t> block) { Sha256Blocks(context.Hash, block); });
  context.Fill = 0;
}

}  // namespace

std::string Sha224Finish(TSha256Context& context) {
  Sha256Pad(context);
  return BigEndianDigest(context.Hash, 7);
}

std::string Sha256Finish(TSha256Context& context) {
  Sha256Pad(context);
  return BigEndianDigest(context.Hash, 8);
}

// ---- SHA-384 and SHA-512 contexts ----

void Sha384Start(TSha512Context& context) {
  StartSha2(context, {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
                      0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4});
}

void Sha512Start(TSha512Context& context) {
  StartSha2(context, {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
                      0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179});
}

void Sha512Feed(TSha512Context& context, std::string_view data) {
  context.BitCount += std::uint64_t(data.size()) << 3;
  context.Fill = static_cast<std::uint32_t>(FeedBlocks(
      context.Buffer, context.Fill, AsOctets(data),
      [&](std::span<const std::uint8_t> blocks) { Sha2BlocksPortable<TSha512Rounds>(context.Hash, blocks); }));
}

namespace {

// The length field is 128 bits; its upper half stays zero.
void Sha512Pad(TSha512Context& context) {
  FinishBlocks(
      context.Buffer, context.Fill, [&](std::uint8_t* at) { StoreBe64(at + 8, context.BitCount); },
      [&](std::span<const std::uint8_t> block) { Sha2BlocksPortable<TSha512Rounds>(context.Hash, block); });
  context.Fill = 0;
}

}  // namespace

std::string Sha384Finish(TSha512Context& context) {
  Sha512Pad(context);
  return BigEndianDigest(context.Hash, 6);
}

std::string Sha512Finish(TSha512Context& context) {
  Sha512Pad(context);
  return BigEndianDigest(context.Hash, 8);
}

// ---- One-shot digests and the stretch ----

namespace {

// What is digested is often key material (a key localised to an engine is the digest of the
// stretched password and the engine's id), and the final state is the digest itself, so the
// state is wiped here too; on short inputs that costs a few per cent.
template <typename TDigest>
std::string Digest(std::string_view data) {
  TSecretDigestStream<TDigest> stream;
  stream.Feed(data);
  return stream.Finish();
}

// The stream's state is the digest, the key of every engine, so it is wiped when it goes.
template <typename TDigest>
std::string StretchDigest(std::string_view password, std::int32_t length) {
  if (password.empty()) return {};
  TSecretDigestStream<TDigest> stream;
  FeedRepeated(password, length, [&](std::string_view piece) { stream.Feed(piece); });
  return stream.Finish();
}

}  // namespace

std::string DigestMd5(std::string_view data) { return Digest<TMd5>(data); }
std::string DigestSha1(std::string_view data) { return Digest<TSha1>(data); }
std::string DigestSha224(std::string_view data) { return Digest<TSha224>(data); }
std::string DigestSha256(std::string_view data) { return Digest<TSha256>(data); }
std::string DigestSha384(std::string_view data) { return Digest<TSha384>(data); }
std::string DigestSha512(std::string_view data) { return Digest<TSha512>(data); }

std::string StretchDigestMd5(std::string_view password, std::int32_t length) {
  return StretchDigest<TMd5>(password, length);
}
std::string StretchDigestSha1(std::string_view password, std::int32_t length) {
  return StretchDigest<TSha1>(password, length);
}
std::string StretchDigestSha224(std::string_view password, std::int32_t length) {
  return StretchDigest<TSha224>(password, length);
}
std::string StretchDigestSha256(std::string_view password, std::int32_t length) {
  return StretchDigest<TSha256>(password, length);
}
std::string StretchDigestSha384(std::string_view password, std::int32_t length) {
  return StretchDigest<TSha384>(password, length);
}
std::string StretchDigestSha512(std::string_view password, std::int32_t length) {
  return StretchDigest<TSha512>(password, length);
}
