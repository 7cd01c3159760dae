/*
 * Expands an AES key and runs the cipher or its inverse over whole 16-byte blocks. The S-boxes and
 * round tables are computed at compile time from arithmetic in the field of 256 elements, so no
 * table is typed in. AesExpandKey comes first: it fills one schedule for each direction and
 * returns the round count, and both must go unchanged to the matching block function. Each block
 * is processed on its own, so any chaining is up to the caller.
 */
#include "crypto/aes.h"

#include "crypto/byteorder.h"
#include "crypto/secretbytes.h"

#include <bit>

// The portable form: each round is sixteen look-ups in 32-bit tables that merge SubBytes,
// ShiftRows and MixColumns (or their inverses); the state is four big-endian column words.

namespace {

// The cast drops bit 8 and 0x1b folds it back in: 0x80 gives 0x1b.
constexpr std::uint8_t Times2(std::uint8_t x) { return std::uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  for (; b != 0; b >>= 1, a = Times2(a))
    if (b & 1) product ^= a;
  return product;
}

constexpr std::uint8_t SubByte(std::uint8_t x) {
  // x^254 is the multiplicative inverse, and 0 for 0.
  std::uint8_t inverse = 1;
  // Square-and-multiply from the top bit of 254 (11111110): seven steps multiply by x, the last
  // one only squares.
  for (int bit = 7; bit >= 0; --bit) {
    inverse = Multiply(inverse, inverse);
    if ((254 >> bit) & 1) inverse = Multiply(inverse, x);
  }
  std::uint8_t s = 0x63;
  // XORs the inverse with its left rotations by 1 to 4: x = 1 gives 0x1f ^ 0x63 = 0x7c.
  for (int shift = 0; shift < 5; ++shift) s ^= std::uint8_t(inverse << shift | inverse >> ((8 - shift) % 8));
  return s;
}

struct TAesTables {
  std::array<std::uint8_t, 256> S{}, InvS{};
  std::array<std::array<std::uint32_t, 256>, 4> Enc{}, Dec{};
};

constexpr std::uint32_t Column(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return std::uint32_t(a) << 24 | std::uint32_t(b) << 16 | std::uint32_t(c) << 8 | d;
}

constexpr TAesTables BuildTables() {
  TAesTables t;
  for (int x = 0; x < 256; ++x) {
    t.S[x] = SubByte(std::uint8_t(x));
    t.InvS[t.S[x]] = std::uint8_t(x);
  }
  // A second loop, because InvS is complete only after the first.
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = t.S[x], i = t.InvS[x];
    const std::uint32_t enc = Column(Multiply(s, 2), s, s, Multiply(s, 3));
    const std::uint32_t dec = Column(Multiply(i, 14), Multiply(i, 9), Multiply(i, 13), Multiply(i, 11));
    for (int row = 0; row < 4; ++row) {
      // The other rows use the same column rotated: Enc[0][0] is 0xc66363a5, Enc[1][0] is
      // 0xa5c66363.
      t.Enc[row][x] = std::rotr(enc, 8 * row);
      t.Dec[row][x] = std::rotr(dec, 8 * row);
    }
  }
  return t;
}

constexpr TAesTables kTables = BuildTables();

std::uint32_t InvMixColumn(std::uint32_t w) {
  const std::uint8_t a = std::uint8_t(w >> 24), b = std::uint8_t(w >> 16), c = std::uint8_t(w >> 8),
                     d = std::uint8_t(w);
  return Column(Multiply(a, 14) ^ Multiply(b, 11) ^ Multiply(c, 13) ^ Multiply(d, 9),
                Multiply(a, 9) ^ Multiply(b, 14) ^ Multiply(c, 11) ^ Multiply(d, 13),
                Multiply(a, 13) ^ Multiply(b, 9) ^ Multiply(c, 14) ^ Multiply(d, 11),
                Multiply(a, 11) ^ Multiply(b, 13) ^ Multiply(c, 9) ^ Multiply(d, 14));
}

std::uint32_t SubWord(std::uint32_t w) {
  const auto& s = kTables.S;
  return Column(s[w >> 24], s[(w >> 16) & 255], s[(w >> 8) & 255], s[w & 255]);
}

// One block. Column c of the next state draws row r from column c + r (cipher) or c - r
// (inverse cipher).
template <bool Decrypt>
void CryptBlock(const TAesRoundKeys& keys, int rounds, const std::uint8_t* in, std::uint8_t* out) {
  // 3 stands for -1 modulo 4: when decrypting, column 0 takes row 1 from column 3.
  constexpr int step = Decrypt ? 3 : 1;
  const auto& t = Decrypt ? kTables.Dec : kTables.Enc;
  const auto& lastBox = Decrypt ? kTables.InvS : kTables.S;
  auto roundKey = [&](int r, int c) { return LoadBe32(&keys[Decrypt ? rounds - r : r][4 * c]); };
  std::uint32_t s[4], n[4];
  // Unrolled over the columns, the state stays in registers.
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) s[c] = LoadBe32(in + 4 * c) ^ roundKey(0, c);
  // Every new column reads four old ones, so n is filled completely before s is overwritten.
  for (int r = 1; r < rounds; ++r) {
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c)
      n[c] = t[0][s[c] >> 24] ^ t[1][(s[(c + step) & 3] >> 16) & 255] ^ t[2][(s[(c + 2 * step) & 3] >> 8) & 255] ^
             t[3][s[(c + 3 * step) & 3] & 255] ^ roundKey(r, c);
#pragma GCC unroll 4
    for (int c = 0; c < 4; ++c) s[c] = n[c];
  }
#pragma GCC unroll 4
  // The last round has no MixColumns, hence the plain S-box. The input is already in s, so out may
  // be the same block as in.
  for (int c = 0; c < 4; ++c)
    StoreBe32(out + 4 * c, Column(lastBox[s[c] >> 24], lastBox[(s[(c + step) & 3] >> 16) & 255],
                                  lastBox[(s[(c + 2 * step) & 3] >> 8) & 255], lastBox[s[(c + 3 * step) & 3] & 255]) ^
                               roundKey(rounds, c));
}

}  // namespace

// The key must be 16, 24 or 32 bytes, which gives 10, 12 or 14 rounds; the longest needs all 60
// words of w.
int AesExpandKey(std::span<const std::uint8_t> key, TAesRoundKeys& encryptKeys, TAesRoundKeys& decryptKeys) {
  const int nk = static_cast<int>(key.size() / 4);
  const int rounds = nk + 6;
  std::uint32_t w[60];
  for (int i = 0; i < nk; ++i) w[i] = LoadBe32(&key[4 * i]);
  std::uint32_t rcon = 1;
  for (int i = nk; i < 4 * (rounds + 1); ++i) {
    std::uint32_t temp = w[i - 1];
    if (i % nk == 0) {
      temp = SubWord(std::rotl(temp, 8)) ^ (rcon << 24);
      rcon = Times2(std::uint8_t(rcon));
    } else if (nk > 6 && i % nk == 4) {
      // Reached only with 32-byte keys, first at w[12].
      temp = SubWord(temp);
    }
    w[i] = w[i - nk] ^ temp;
  }
  for (int r = 0; r <= rounds; ++r) {
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t word = w[4 * r + c];
      StoreBe32(&encryptKeys[r][4 * c], word);
      // The Dec tables apply InvMixColumns before the round key is added, so the inner keys need
      // it too; the outer two are added unmixed.
      StoreBe32(&decryptKeys[r][4 * c], r == 0 || r == rounds ? word : InvMixColumn(word));
    }
  }
  WipeBytes(w, sizeof w);
  return rounds;
}

void AesEncryptBlocks(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                      std::span<std::uint8_t> out) {
  for (std::size_t at = 0; at + 16 <= in.size(); at += 16) CryptBlock<false>(keys, rounds, &in[at], &out[at]);
}

void AesDecryptBlocks(const TAesRoundKeys& keys, int rounds, std::span<const std::uint8_t> in,
                      std::span<std::uint8_t> out) {
  // A trailing partial block is skipped: 40 bytes in, 32 written.
  for (std::size_t at = 0; at + 16 <= in.size(); at += 16) CryptBlock<true>(keys, rounds, &in[at], &out[at]);
}
