#include "crypto/des.h"

#include "crypto/byteorder.h"

#include <bit>
#include <utility>

// The halves of the block are kept rotated left by one bit between the initial and the final
// permutation, so that each S-box's six expanded input bits lie side by side in the word (or in
// the word rotated right by four) and E needs no work of its own.

namespace {

// FIPS 46-3, the S-boxes S1 to S8: row (outer two input bits), column (middle four).
// clang-format off
constexpr std::uint8_t kSBoxes[8][4][16] = {
  {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
   {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
   {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
   {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
  {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
   {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
   {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
   {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
  {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
   {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
   {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
   {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
  {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
   {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
   {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
   {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
  {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
   {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
   {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
   {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
  {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
   {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
   {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
   {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
  {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
   {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
   {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
   {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
  {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
   {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
   {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
   {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};
// clang-format on

// FIPS 46-3: the permutation P of the round function, and the key schedule's PC-1, PC-2 and
// left shifts. Bit 1 is the most significant.
constexpr std::uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                 2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr std::uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                   35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                   46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr std::uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                   26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                   51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// S-box n merged with P, for a six-bit input whose first expanded bit is the most significant,
// giving the round function's contribution in the rotated-by-one form.
using TSpTables = std::array<std::array<std::uint32_t, 64>, 8>;

constexpr TSpTables BuildSpTables() {
  TSpTables sp{};
  for (int n = 0; n < 8; ++n) {
    for (int v = 0; v < 64; ++v) {
      const int row = ((v >> 4) & 2) | (v & 1);
      const int column = (v >> 1) & 15;
      const std::uint32_t before = std::uint32_t(kSBoxes[n][row][column]) << (28 - 4 * n);
      std::uint32_t after = 0;
      for (int i = 0; i < 32; ++i) after |= ((before >> (32 - kP[i])) & 1) << (31 - i);
      sp[n][v] = std::rotl(after, 1);
    }
  }
  return sp;
}

constexpr TSpTables kSp = BuildSpTables();

inline void SwapMove(std::uint32_t& a, std::uint32_t& b, int shift, std::uint32_t mask) {
  const std::uint32_t t = ((a >> shift) ^ b) & mask;
  b ^= t;
  a ^= t << shift;
}

// IP, leaving both halves rotated left by one bit.
inline void InitialPermutation(std::uint32_t& l, std::uint32_t& r) {
  SwapMove(l, r, 4, 0x0f0f0f0f);
  SwapMove(l, r, 16, 0x0000ffff);
  SwapMove(r, l, 2, 0x33333333);
  SwapMove(r, l, 8, 0x00ff00ff);
  r = std::rotl(r, 1);
  const std::uint32_t t = (l ^ r) & 0xaaaaaaaa;
  l ^= t;
  r ^= t;
  l = std::rotl(l, 1);
}

// The inverse of InitialPermutation.
inline void FinalPermutation(std::uint32_t& l, std::uint32_t& r) {
  l = std::rotr(l, 1);
  const std::uint32_t t = (l ^ r) & 0xaaaaaaaa;
  l ^= t;
  r ^= t;
  r = std::rotr(r, 1);
  SwapMove(r, l, 8, 0x00ff00ff);
  SwapMove(r, l, 2, 0x33333333);
  SwapMove(l, r, 16, 0x0000ffff);
  SwapMove(l, r, 4, 0x0f0f0f0f);
}

inline std::uint32_t RoundFunction(std::uint32_t r, std::uint32_t k0, std::uint32_t k1) {
  const std::uint32_t odd = std::rotr(r, 4) ^ k0;  // inputs of S1, S3, S5, S7
  const std::uint32_t even = r ^ k1;               // inputs of S2, S4, S6, S8
  return kSp[0][(odd >> 24) & 63] ^ kSp[2][(odd >> 16) & 63] ^ kSp[4][(odd >> 8) & 63] ^ kSp[6][odd & 63] ^
         kSp[1][(even >> 24) & 63] ^ kSp[3][(even >> 16) & 63] ^ kSp[5][(even >> 8) & 63] ^ kSp[7][even & 63];
}

// The 16 rounds on N blocks at once (their rounds are independent, so they overlap in the
// processor), ending with the halves swapped: the result is the preoutput, ready for the final
// permutation or for the next pass of triple DES.
template <std::size_t N>
inline void DesRounds(std::uint32_t (&l)[N], std::uint32_t (&r)[N], const TDesSchedule& ks, bool decrypt) {
  for (int round = 0; round < 16; round += 2) {
    const int k = decrypt ? 2 * (15 - round) : 2 * round;
    const int next = decrypt ? k - 2 : k + 2;
    for (std::size_t i = 0; i < N; ++i) l[i] ^= RoundFunction(r[i], ks[k], ks[k + 1]);
    for (std::size_t i = 0; i < N; ++i) r[i] ^= RoundFunction(l[i], ks[next], ks[next + 1]);
  }
  for (std::size_t i = 0; i < N; ++i) std::swap(l[i], r[i]);
}

template <std::size_t N>
inline void DesLanes(std::initializer_list<TDesPass> passes, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t l[N], r[N];
  for (std::size_t i = 0; i < N; ++i) {
    l[i] = LoadBe32(in + 8 * i);
    r[i] = LoadBe32(in + 8 * i + 4);
    InitialPermutation(l[i], r[i]);
  }
  for (const TDesPass& pass : passes) DesRounds<N>(l, r, pass.Schedule, pass.Decrypt);
  for (std::size_t i = 0; i < N; ++i) {
    FinalPermutation(l[i], r[i]);
    StoreBe32(out + 8 * i, l[i]);
    StoreBe32(out + 8 * i + 4, r[i]);
  }
}

}  // namespace

TDesSchedule BuildDesSchedule(std::span<const std::uint8_t, 8> key) {
  auto keyBit = [&](int bit) { return (key[(bit - 1) / 8] >> (7 - (bit - 1) % 8)) & 1; };
  std::uint32_t c = 0, d = 0;  // 28 bits each
  for (int i = 0; i < 28; ++i) {
    c = c << 1 | keyBit(kPc1[i]);
    d = d << 1 | keyBit(kPc1[28 + i]);
  }
  TDesSchedule schedule{};
  for (int round = 0; round < 16; ++round) {
    const int s = kShifts[round];
    c = ((c << s) | (c >> (28 - s))) & 0x0fffffff;
    d = ((d << s) | (d >> (28 - s))) & 0x0fffffff;
    const std::uint64_t cd = std::uint64_t(c) << 28 | d;
    std::uint32_t groups[8] = {};  // the six subkey bits of each S-box
    for (int j = 0; j < 48; ++j) groups[j / 6] = groups[j / 6] << 1 | std::uint32_t((cd >> (56 - kPc2[j])) & 1);
    schedule[2 * round] = groups[0] << 24 | groups[2] << 16 | groups[4] << 8 | groups[6];
    schedule[2 * round + 1] = groups[1] << 24 | groups[3] << 16 | groups[5] << 8 | groups[7];
  }
  return schedule;
}

void DesBlocks(std::initializer_list<TDesPass> passes, std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  std::size_t at = 0;
  for (; at + 16 <= in.size(); at += 16) DesLanes<2>(passes, &in[at], &out[at]);
  for (; at + 8 <= in.size(); at += 8) DesLanes<1>(passes, &in[at], &out[at]);
}
