#include "crypto/digests.h"

#include "crypto/byteorder.h"
#include "crypto/bytes.h"
#include "crypto/cpufeatures.h"
#include "crypto/secretbytes.h"
#include "crypto/sha1ni.h"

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

// ---- Password stretch (RFC 3414 A.2) ----

// Pieces of the repeated password are fed this many bytes at a time: whole blocks, so that the
// digest compresses them straight from the window.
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

// ---- The framing both digests share ----

namespace {

// Merkle-Damgard framing over 64-byte blocks: Blocks(span) compresses a whole number of blocks.
// Adds `in` to a buffer that holds `fill` bytes; whole blocks are compressed straight from the
// input, the rest is kept. Returns the new fill.
template <class TBlocks>
std::size_t FeedBlocks(std::array<std::uint8_t, 64>& buffer, std::size_t fill, std::span<const std::uint8_t> in,
                       TBlocks blocks) {
  if (fill > 0) {
    const std::size_t take = std::min(64 - fill, in.size());
    std::copy_n(in.begin(), take, buffer.begin() + fill);
    in = in.subspan(take);
    fill += take;
    if (fill < 64) return fill;
    blocks(std::span<const std::uint8_t>(buffer));
  }
  const std::size_t whole = in.size() / 64 * 64;
  if (whole > 0) blocks(in.first(whole));
  std::copy(in.begin() + whole, in.end(), buffer.begin());
  return in.size() - whole;
}

// The padding: 0x80, zeros, and the bit count in the last eight bytes of the last block, in the
// digest's byte order (StoreCount writes it). The buffer is left zeroed: it held the input.
template <class TBlocks, class TStoreCount>
void FinishBlocks(std::array<std::uint8_t, 64>& buffer, std::size_t fill, TStoreCount storeCount, TBlocks blocks) {
  buffer[fill] = 0x80;
  std::fill(buffer.begin() + fill + 1, buffer.end(), 0);
  if (fill >= 56) {
    blocks(std::span<const std::uint8_t>(buffer));
    buffer.fill(0);
  }
  storeCount(&buffer[56]);
  blocks(std::span<const std::uint8_t>(buffer));
  buffer.fill(0);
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
  std::string digest(20, '\0');
  for (int i = 0; i < 5; ++i) StoreBe32(reinterpret_cast<std::uint8_t*>(&digest[4 * i]), context.Hash[i]);
  return digest;
}

// ---- One-shot digests and the stretch ----

std::string DigestMd5(std::string_view data) {
  TMdContext context;
  MdStart(context);
  MdFeed(context, data, Md5Compress);
  return MdFinish(context, Md5Compress);
}

std::string DigestSha1(std::string_view data) {
  TSha1Context context;
  Sha1Start(context);
  Sha1Feed(context, data);
  return Sha1Finish(context);
}

std::string StretchDigestMd5(std::string_view password, std::int32_t length) {
  if (password.empty()) return {};
  TMdContext context;
  MdStart(context);
  FeedRepeated(password, length, [&](std::string_view piece) { MdFeed(context, piece, Md5Compress); });
  std::string digest = MdFinish(context, Md5Compress);
  WipeBytes(&context, sizeof context);  // its state is the digest, the key of every engine
  return digest;
}

std::string StretchDigestSha1(std::string_view password, std::int32_t length) {
  if (password.empty()) return {};
  TSha1Context context;
  Sha1Start(context);
  FeedRepeated(password, length, [&](std::string_view piece) { Sha1Feed(context, piece); });
  std::string digest = Sha1Finish(context);
  WipeBytes(&context, sizeof context);
  return digest;
}
