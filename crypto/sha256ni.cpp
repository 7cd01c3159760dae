#include "crypto/sha256ni.h"

#if defined(__x86_64__) || defined(__i386__)

#include "crypto/sha2constants.h"

#include <immintrin.h>

#include <utility>

#define DOVRANE_SHA_TARGET __attribute__((target("sha,sse4.1")))

namespace {

// The round instruction keeps the working variables as two vectors, A B E F and C D G H (A, C in
// the highest lane), and does two rounds per call with W + K of those rounds in the low lanes of
// its third operand.
//
// Four rounds per group; group G uses message words 4G to 4G+3, kept in m[G % 4]. From group 4 on
// the schedule is formed in place, W[t-16] + sigma0(W[t-15]) + W[t-7] + sigma1(W[t-2]) for the four
// words at once: msg1 gives the first two terms from W(G-4) and W(G-3), the words seven back
// straddle W(G-2) and W(G-1), and msg2 adds the last term from W(G-1).
template <int G>
DOVRANE_SHA_TARGET inline void Sha256Group(__m128i& abef, __m128i& cdgh, __m128i (&m)[4]) {
  if constexpr (G >= 4) {
    const __m128i sevenBack = _mm_alignr_epi8(m[(G + 3) % 4], m[(G + 2) % 4], 4);
    m[G % 4] = _mm_sha256msg1_epu32(m[G % 4], m[(G + 1) % 4]);
    m[G % 4] = _mm_add_epi32(m[G % 4], sevenBack);
    m[G % 4] = _mm_sha256msg2_epu32(m[G % 4], m[(G + 3) % 4]);
  }
  __m128i wk = _mm_add_epi32(m[G % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kSha256Constants[4 * G])));
  // Each call leaves the new A B E F; the old one is then C D G H.
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
  wk = _mm_shuffle_epi32(wk, 0x0e);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
}

template <std::size_t... G>
DOVRANE_SHA_TARGET inline void Sha256Groups(__m128i& abef, __m128i& cdgh, __m128i (&m)[4], std::index_sequence<G...>) {
  (Sha256Group<G>(abef, cdgh, m), ...);
}

}  // namespace

DOVRANE_SHA_TARGET void Sha256BlocksShaNi(std::array<std::uint32_t, 8>& hash, std::span<const std::uint8_t> blocks) {
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  // Vectors are named by their words from the highest lane down. H0..H3 load as D C B A.
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&hash[0]));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&hash[4]));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xb1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1b);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xf0);
  for (std::size_t at = 0; at + 64 <= blocks.size(); at += 64) {
    const __m128i savedAbef = abef;
    const __m128i savedCdgh = cdgh;
    __m128i m[4];
    for (int i = 0; i < 4; ++i)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&blocks[at + 16 * i])), byteSwap);
    Sha256Groups(abef, cdgh, m, std::make_index_sequence<16>{});
    abef = _mm_add_epi32(abef, savedAbef);
    cdgh = _mm_add_epi32(cdgh, savedCdgh);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1b);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xb1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&hash[0]), _mm_blend_epi16(feba, dchg, 0xf0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&hash[4]), _mm_alignr_epi8(dchg, feba, 8));
}

#else

void Sha256BlocksShaNi(std::array<std::uint32_t, 8>&, std::span<const std::uint8_t>) {}

#endif
