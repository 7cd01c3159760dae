/*
 * Runs whole 16-byte AES blocks through the x86 AES instructions with round keys expanded
 * beforehand. Both entry points lead to CryptBlocks, which sends runs of eight blocks through
 * CryptLanes and hands a remainder of one to seven to CryptTail. No state is kept between calls.
 * On other processors the entry points do nothing and leave out as it was.
 */
#include "crypto/aes.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <utility>

#define DOVRANE_AES_TARGET __attribute__((target("aes,sse4.1")))

namespace {

// Up to eight independent blocks go through each round together, so the processor overlaps their
// instructions instead of waiting on one block's chain.
constexpr std::size_t kLanes = 8;

template <std::size_t N, bool Decrypt>
DOVRANE_AES_TARGET inline void CryptLanes(const TAesRoundKeys& keys, int rounds, const std::uint8_t* in,
                                          std::uint8_t* out) {
  // Decryption walks the rows backwards: with 10 rounds, key(0) is row 10 and key(10) is row 0.
  auto key = [&](int r) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys[Decrypt ? rounds - r : r].data()));
  };
  __m128i b[N];
  const __m128i first = key(0);
  // All N blocks are loaded before the first store, so in and out may be the same bytes.
  for (std::size_t i = 0; i < N; ++i)
    b[i] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i)), first);
  for (int r = 1; r < rounds; ++r) {
    const __m128i k = key(r);
    for (std::size_t i = 0; i < N; ++i) b[i] = Decrypt ? _mm_aesdec_si128(b[i], k) : _mm_aesenc_si128(b[i], k);
  }
  const __m128i last = key(rounds);
  for (std::size_t i = 0; i < N; ++i)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i),
                     Decrypt ? _mm_aesdeclast_si128(b[i], last) : _mm_aesenclast_si128(b[i], last));
}

// Turns a run-time count into a compile-time lane count: a count of 3 matches N = 2 and runs
// CryptLanes<3>. A count outside 1 to 7 matches nothing.
template <bool Decrypt, std::size_t... N>
DOVRANE_AES_TARGET inline void CryptTail(std::size_t count, const TAesRoundKeys& keys, int rounds,
                                         const std::uint8_t* in, std::uint8_t* out, std::index_sequence<N...>) {
  ((count == N + 1 ? CryptLanes<N + 1, Decrypt>(keys, rounds, in, out) : void()), ...);
}

template <bool Decrypt>
DOVRANE_AES_TARGET void CryptBlocks(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                                    std::span<std::uint8_t> out) {
  std::size_t at = 0;
  for (; at + 16 * kLanes <= in.size(); at += 16 * kLanes) CryptLanes<kLanes, Decrypt>(keys, rounds, &in[at], &out[at]);
  // With 11 blocks (176 bytes) the loop stops at 128 and three blocks go to the tail. The test
  // also avoids indexing at the end of the spans.
  if (at < in.size())
    CryptTail<Decrypt>((in.size() - at) / 16, keys, rounds, &in[at], &out[at], std::make_index_sequence<kLanes - 1>{});
}

}  // namespace

void AesEncryptBlocksNi(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out) {
  CryptBlocks<false>(keys, rounds, in, out);
}

void AesDecryptBlocksNi(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                        std::span<std::uint8_t> out) {
  CryptBlocks<true>(keys, rounds, in, out);
}

#else

void AesEncryptBlocksNi(const TAesRoundKeys&, int, std::span<const std::uint8_t>, std::span<std::uint8_t>) {}
void AesDecryptBlocksNi(const TAesRoundKeys&, int, std::span<const std::uint8_t>, std::span<std::uint8_t>) {}

#endif
