#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Byte strings are std::string holding any byte value, zero included. The two helpers below
// give a TSecretBytes (crypto/secretbytes.h) instead when asked, for bytes made from a key:
// Bytes is one of the two.

// Exactly n bytes: the first n bytes of s when it has that many, otherwise s followed by
// (n - s.size()) copies of fill.
template <typename Bytes = std::string>
Bytes PadOrCut(std::string_view s, std::size_t n, char fill);

// As long as a; byte i is a[i] xor PadOrCut(b, a.size(), 0)[i]. An empty a gives an empty result.
template <typename Bytes = std::string>
Bytes XorBytes(std::string_view a, std::string_view b);

// The bytes of a string as unsigned octets, for the routines that compute on them.
inline std::span<const std::uint8_t> AsOctets(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline std::span<std::uint8_t> AsOctets(std::string& s) {
  return {reinterpret_cast<std::uint8_t*>(s.data()), s.size()};
}
