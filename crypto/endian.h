/*
 * Converts between 32-bit words and four bytes by shifts, so p needs no alignment, only four
 * accessible bytes.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Word reads and writes in a fixed byte order, whatever the host's.

inline std::uint32_t LoadLe32(const std::uint8_t* p)
{
  // Widened before shifting, since a byte promotes to signed int, which 0x80 << 24 overflows.
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline std::uint32_t LoadBe32(const std::uint8_t* p)
{
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t v)
{
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

inline void StoreBe32(std::uint8_t* p, std::uint32_t v)
{
  // The casts keep the low eight bits: 0x01020304 is stored as 01, 02, 03, 04.
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}
