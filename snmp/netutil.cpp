/*
 * Reads numbers digit by digit, so the locale has no say in what is accepted, and gives a
 * millisecond clock. StrToIntDef strips spaces, then the sign, then a prefix found by
 * HexPrefixLength, which chooses between the hexadecimal and the decimal loop.
 */
#include "snmp/netutil.h"

#include <chrono>

namespace {

// Length of a hexadecimal prefix at the start of `s`, or 0 when there is none.
size_t HexPrefixLength(std::string_view s) {
  if (s.starts_with("0x") || s.starts_with("0X")) return 2;
  if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) return 1;
  return 0;
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return def;
  text.remove_prefix(i);

  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  if (const size_t prefix = HexPrefixLength(text)) {
    text.remove_prefix(prefix);
    if (text.empty() || text.size() > 8) return def;
    uint32_t value = 0;
    for (char c : text) {
      const int d = HexDigitValue(c);
      if (d < 0) return def;
      value = value * 16 + static_cast<uint32_t>(d);
    }
    // Negating as unsigned wraps instead of overflowing: "$FFFFFFFF" gives -1 and "-$FFFFFFFF"
    // gives 1.
    return static_cast<int32_t>(negative ? 0u - value : value);
  }

  if (text.empty()) return def;
  // The negative range reaches one further. Testing the limit after each digit also keeps `value`
  // from overflowing on long text.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return def;
    value = value * 10 + (c - '0');
    if (value > limit) return def;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

std::optional<uint16_t> ParsePortNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    // Tested inside the loop, so that a long run of digits stops before the 32-bit value can wrap.
    if (value > 65535) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

uint32_t MillisecondTick() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Unsigned subtraction of two ticks spans one wrap: 5 - 4294967291 gives 10.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
