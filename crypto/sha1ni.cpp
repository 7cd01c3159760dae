#include "crypto/sha1ni.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <utility>

#define DOVRANE_SHA_TARGET __attribute__((target("sha,sse4.1")))

namespace {

// Four rounds per group; group G uses message words 4G to 4G+3, kept in m[G % 4]. From group 4 on
// the schedule is formed in place: W(G) = msg2(msg1(W(G-4), W(G-3)) xor W(G-2), W(G-1)).
template <int G>
DOVRANE_SHA_TARGET inline void Sha1Group(__m128i& abcd, __m128i& previous, __m128i& e, __m128i (&m)[4]) {
  if constexpr (G >= 4) {
    m[G % 4] = _mm_sha1msg1_epu32(m[G % 4], m[(G + 1) % 4]);
    m[G % 4] = _mm_xor_si128(m[G % 4], m[(G + 2) % 4]);
    m[G % 4] = _mm_sha1msg2_epu32(m[G % 4], m[(G + 3) % 4]);
  }
  // E of these four rounds: rol30 of the A of four rounds back, plus the message words.
  if constexpr (G == 0)
    e = _mm_add_epi32(e, m[0]);
  else
    e = _mm_sha1nexte_epu32(previous, m[G % 4]);
  previous = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, e, G / 5);
}

template <std::size_t... G>
DOVRANE_SHA_TARGET inline void Sha1Groups(__m128i& abcd, __m128i& previous, __m128i& e, __m128i (&m)[4],
                                          std::index_sequence<G...>) {
  (Sha1Group<G>(abcd, previous, e, m), ...);
}

}  // namespace

DOVRANE_SHA_TARGET void Sha1BlocksShaNi(std::array<std::uint32_t, 5>& hash, std::span<const std::uint8_t> blocks) {
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hash.data())), 0x1b);
  __m128i e0 = _mm_set_epi32(static_cast<int>(hash[4]), 0, 0, 0);
  for (std::size_t at = 0; at + 64 <= blocks.size(); at += 64) {
    const __m128i savedAbcd = abcd;
    const __m128i savedE = e0;
    __m128i m[4];
    for (int i = 0; i < 4; ++i)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&blocks[at + 16 * i])), byteSwap);
    __m128i previous = abcd;
    __m128i e = e0;
    Sha1Groups(abcd, previous, e, m, std::make_index_sequence<20>{});
    e0 = _mm_sha1nexte_epu32(previous, savedE);
    abcd = _mm_add_epi32(abcd, savedAbcd);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hash.data()), _mm_shuffle_epi32(abcd, 0x1b));
  hash[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e0, 3));
}

#else

void Sha1BlocksShaNi(std::array<std::uint32_t, 5>&, std::span<const std::uint8_t>) {}

#endif
