#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Word reads and writes in a fixed byte order, whatever the host's: one load or store and at most
// one byte swap.

inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return std::endian::native == std::endian::little ? v : __builtin_bswap32(v);
}

inline std::uint32_t LoadBe32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return std::endian::native == std::endian::big ? v : __builtin_bswap32(v);
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
  v = std::endian::native == std::endian::little ? v : __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

inline void StoreBe32(std::uint8_t* p, std::uint32_t v) {
  v = std::endian::native == std::endian::big ? v : __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

inline std::uint64_t LoadBe64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return std::endian::native == std::endian::big ? v : __builtin_bswap64(v);
}

inline void StoreBe64(std::uint8_t* p, std::uint64_t v) {
  v = std::endian::native == std::endian::big ? v : __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}
