/*
 * Reads text one character at a time and keeps the first digit of an octet pending, so its two
 * digits may stand apart, even with a comment between: "3 # x", then "0", gives 0x30.
 */
#include "support/hexdatagram.h"

#include "snmp/netutil.h"

std::optional<std::string> ParseHexDatagram(std::string_view text) {
  std::string bytes;
  int high = -1;
  bool comment = false;
  for (char c : text) {
    if (comment) {
      comment = c != '\n';
      continue;
    }
    if (c == '#') {
      comment = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
      continue;
    } else if (const int v = HexDigitValue(c); v < 0) {
      return std::nullopt;
    } else if (high < 0) {
      high = v;
    } else {
      bytes += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}
