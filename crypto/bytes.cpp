#include "crypto/bytes.h"

#include <algorithm>

std::string PadOrCut(std::string_view s, std::size_t n, char fill) {
  std::string result(s.substr(0, n));
  result.resize(n, fill);
  return result;
}

std::string XorBytes(std::string_view a, std::string_view b) {
  std::string result(a);
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) result[i] = static_cast<char>(result[i] ^ b[i]);
  return result;
}
