// Byte builders for version-block fixtures: little-endian words and UTF-16 keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// 16-bit little-endian words.
inline std::string W(std::initializer_list<uint16_t> words) {
  std::string out;
  for (uint16_t w : words) out += {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
  return out;
}

// 32-bit little-endian double words.
inline std::string D(std::initializer_list<uint32_t> dwords) {
  std::string out;
  for (uint32_t d : dwords) out += W({static_cast<uint16_t>(d & 0xFFFF), static_cast<uint16_t>(d >> 16)});
  return out;
}

// An ASCII key as zero-terminated UTF-16LE.
inline std::string Key(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += W({static_cast<uint16_t>(c)});
  return out + W({0});
}

inline std::string Pad(size_t n) { return std::string(n, '\0'); }

// Where the node whose key is Ascii starts (its header sits right before the key).
inline size_t NodeOffset(const std::string& block, std::string_view ascii) { return block.find(Key(ascii)) - 6; }

inline uint16_t WordAt(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

inline void PutWord(std::string& bytes, size_t at, uint16_t value) { bytes.replace(at, 2, W({value})); }
