/*
 * Reads IPv4 and IPv6 addresses from text into octets, highest first, and tests whether an address
 * lies under a prefix. A colon anywhere makes the text IPv6. Contains compares whole octets, then
 * the remaining bits under a mask; an address of the other family does not match, and a length of
 * 0 matches every address of its own family.
 */
#include "app/core/addressprefix.h"

namespace {

// A decimal number of at most MaxDigits digits, no leading zero but "0" itself, at most Max.
std::optional<int> Decimal(std::string_view Text, int Max) {
  // Three digits are enough for 255 and 128 and keep the value far from overflow. "0" passes, "08"
  // does not.
  if (Text.empty() || Text.size() > 3 || (Text.size() > 1 && Text[0] == '0')) return std::nullopt;
  int value = 0;
  for (const char c : Text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > Max) return std::nullopt;
  return value;
}

bool ParseIPv4(std::string_view Text, uint8_t* Out) {
  for (int i = 0; i < 4; ++i) {
    const size_t dot = Text.find('.');
    // The first three parts must end at a dot and the fourth must not, so "1.2.3" and "1.2.3.4.5"
    // both fail.
    if ((dot == std::string_view::npos) != (i == 3)) return false;
    const auto part = Decimal(Text.substr(0, dot), 255);
    if (!part) return false;
    Out[i] = static_cast<uint8_t>(*part);
    Text.remove_prefix(dot == std::string_view::npos ? Text.size() : dot + 1);
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The groups of one side of "::" into Out, at most Room octets; their count of octets, or -1.
int ParseGroups(std::string_view Text, uint8_t* Out, int Room, bool TailMayBeIPv4) {
  if (Text.empty()) return 0;
  int octets = 0;
  for (;;) {
    const size_t colon = Text.find(':');
    const std::string_view group = Text.substr(0, colon);
    if (colon == std::string_view::npos && TailMayBeIPv4 && group.find('.') != std::string_view::npos) {
      if (octets + 4 > Room || !ParseIPv4(group, Out + octets)) return -1;
      return octets + 4;
    }
    // An empty group here comes from a stray colon: "1:" leaves nothing after its colon and fails,
    // while a wholly empty side of "::" has already returned 0.
    if (group.empty() || group.size() > 4 || octets + 2 > Room) return -1;
    unsigned value = 0;
    for (const char c : group) {
      const int digit = HexDigit(c);
      if (digit < 0) return -1;
      value = value << 4 | static_cast<unsigned>(digit);
    }
    Out[octets++] = static_cast<uint8_t>(value >> 8);
    Out[octets++] = static_cast<uint8_t>(value);
    if (colon == std::string_view::npos) return octets;
    Text.remove_prefix(colon + 1);
  }
}

bool ParseIPv6(std::string_view Text, uint8_t* Out) {
  const size_t gap = Text.find("::");
  if (gap == std::string_view::npos) return ParseGroups(Text, Out, 16, true) == 16;
  // Searching from gap + 1 refuses ":::" as well as a second "::" further on.
  if (Text.find("::", gap + 1) != std::string_view::npos) return false;
  uint8_t tail[16] = {};
  // The gap stands for at least one group of zeros, so both sides together may fill 14 octets at
  // most. A dotted IPv4 part may only come last, so the head cannot hold one.
  const int head = ParseGroups(Text.substr(0, gap), Out, 14, false);
  if (head < 0) return false;
  const int tailSize = ParseGroups(Text.substr(gap + 2), tail, 14 - head, true);
  if (tailSize < 0) return false;
  // For "2001:db8::1" the head fills octets 0 to 3, zeros fill 4 to 13 and the tail lands in 14
  // and 15.
  for (int i = head; i < 16 - tailSize; ++i) Out[i] = 0;
  for (int i = 0; i < tailSize; ++i) Out[16 - tailSize + i] = tail[i];
  return true;
}

}  // namespace

std::optional<TAddressOctets> ParseAddress(std::string_view Text) {
  TAddressOctets address;
  address.V6 = Text.find(':') != std::string_view::npos;
  if (address.V6 ? ParseIPv6(Text, address.Octets.data()) : ParseIPv4(Text, address.Octets.data())) return address;
  return std::nullopt;
}

std::optional<TAddressPrefix> TAddressPrefix::Parse(std::string_view Text) {
  const size_t slash = Text.find('/');
  TAddressPrefix prefix;
  const auto address = ParseAddress(Text.substr(0, slash));
  if (!address) return std::nullopt;
  prefix.FAddress = *address;
  const int most = address->V6 ? 128 : 32;
  if (slash == std::string_view::npos) {
    prefix.FBits = most;
  } else if (const auto bits = Decimal(Text.substr(slash + 1), most)) {
    prefix.FBits = *bits;
  } else {
    return std::nullopt;
  }
  return prefix;
}

bool TAddressPrefix::Contains(std::string_view Address) const {
  const auto address = ParseAddress(Address);
  return address && Contains(*address);
}

bool TAddressPrefix::Contains(const TAddressOctets& Address) const {
  if (Address.V6 != FAddress.V6) return false;
  const int whole = FBits / 8;
  for (int i = 0; i < whole; ++i)
    if (Address.Octets[i] != FAddress.Octets[i]) return false;
  // With a length of 128, whole is 16, past the last octet of the address, so that octet is read
  // only when bits remain. A length of 20 gives whole 2, rest 4 and the mask 0xF0.
  if (const int rest = FBits % 8; rest != 0) {
    const auto mask = static_cast<uint8_t>(0xFF << (8 - rest));
    if ((Address.Octets[whole] & mask) != (FAddress.Octets[whole] & mask)) return false;
  }
  return true;
}
