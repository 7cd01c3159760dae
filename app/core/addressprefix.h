// An address or a prefix of addresses (CIDR notation), IPv4 or IPv6, as a rule's sender key gives
// it, and whether a sender is in it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// An address's octets: 4 of IPv4, 16 of IPv6.
struct TAddressOctets {
  std::array<uint8_t, 16> Octets{};
  bool V6 = false;
};

// The octets of a numeric address: dotted-quad IPv4 (four decimal numbers 0 to 255, without
// leading zeros, which some readers take for octal), or IPv6 text as RFC 4291 section 2.2 writes it
// (hex groups, one "::", a dotted-quad tail); nothing for anything else (a name, a zone, a port).
std::optional<TAddressOctets> ParseAddress(std::string_view Text);

class TAddressPrefix {
 public:
  // "192.0.2.7", "192.0.2.0/24", "2001:db8::1", "2001:db8::/32": an address, alone or followed by
  // "/" and its prefix length in decimal (0..32, 0..128); the bits after the length are ignored.
  static std::optional<TAddressPrefix> Parse(std::string_view Text);

  // Whether Address, numeric text as the receiver gives a sender, is in the prefix. An address of
  // the other family is not, nor is text that is no address.
  bool Contains(std::string_view Address) const;
  // The same for an address already parsed, as a rule set does once for the many rules it tries.
  bool Contains(const TAddressOctets& Address) const;

 private:
  TAddressOctets FAddress;
  int FBits = 0;
};
