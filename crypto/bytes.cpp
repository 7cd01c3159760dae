/*
 * Pads, cuts and xors byte strings, building the result directly in the type the caller asks for.
 */
#include "crypto/bytes.h"

#include <algorithm>

#include "crypto/secretbytes.h"

template <typename Bytes>
Bytes PadOrCut(std::string_view s, std::size_t n, char fill) {
  Bytes result(s.substr(0, n));
  result.resize(n, fill);
  return result;
}

template <typename Bytes>
Bytes XorBytes(std::string_view a, std::string_view b) {
  Bytes result(a);
  const std::size_t common = std::min(a.size(), b.size());
  // Bytes of a beyond the end of b stay as copied, which equals a xor with zero.
  for (std::size_t i = 0; i < common; ++i) result.data()[i] = static_cast<char>(a[i] ^ b[i]);
  return result;
}

// The template bodies are visible only here, so other files can link just these instantiations.
template std::string PadOrCut(std::string_view, std::size_t, char);
template TSecretBytes PadOrCut(std::string_view, std::size_t, char);
template std::string XorBytes(std::string_view, std::string_view);
template TSecretBytes XorBytes(std::string_view, std::string_view);
