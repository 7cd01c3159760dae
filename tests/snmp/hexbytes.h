// Test fixtures written as hex text ("30 03 02 01 05").
#pragma once

#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>

// Whitespace is skipped even inside a pair, because high keeps the first digit until its partner
// comes: "3 0" gives the octet 0x30. Empty text gives an empty string; a digit left without a
// partner throws.
inline std::string HexBytes(std::string_view hex) {
  std::string bytes;
  int high = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("not hex");
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (high < 0) {
      high = v;
    } else {
      bytes += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}
