#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

// The DES routines shared by single and triple DES (FIPS 46-3, NIST SP 800-67).

// The 16 round subkeys, two words each.
using TDesSchedule = std::array<std::uint32_t, 32>;

// From the 64-bit key in key[0..7], first byte most significant. Parity bits are ignored and
// weak keys are accepted.
TDesSchedule BuildDesSchedule(std::span<const std::uint8_t, 8> key);

// One DES pass under one schedule: encrypting, or decrypting (subkeys in reverse order).
struct TDesPass {
  const TDesSchedule& Schedule;
  bool Decrypt;
};

// Runs every 8-byte block of in through the passes in order (one pass is DES; encrypt, decrypt,
// encrypt is triple DES) into out. Blocks are read and written first byte most significant.
// in.size() is a multiple of 8 and equals out.size(); in and out are the same bytes or disjoint.
void DesBlocks(std::initializer_list<TDesPass> passes, std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
