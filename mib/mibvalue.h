// A binding's value shown as its object's syntax says: enumerations, named bits, DISPLAY-HINTs
// (RFC 2579 section 3.1) and UNITS. Pure functions over what the decoder gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mib/mibtypes.h"

// BER tags of SNMP values (RFC 2578 and RFC 3416).
namespace MibTag {
inline constexpr int32_t Integer = 0x02;
inline constexpr int32_t OctetString = 0x04;
inline constexpr int32_t Null = 0x05;
inline constexpr int32_t ObjectIdentifier = 0x06;
inline constexpr int32_t IpAddress = 0x40;
inline constexpr int32_t Counter32 = 0x41;
inline constexpr int32_t Gauge32 = 0x42;
inline constexpr int32_t TimeTicks = 0x43;
inline constexpr int32_t Opaque = 0x44;
inline constexpr int32_t Counter64 = 0x46;
inline constexpr int32_t NoSuchObject = 0x80;
inline constexpr int32_t NoSuchInstance = 0x81;
inline constexpr int32_t EndOfMibView = 0x82;
}  // namespace MibTag

// A value as it came: its BER tag and, by tag, its number or its content octets. The octets are
// the caller's and must outlive the value.
struct TMibValue {
  int32_t Tag = MibTag::Null;
  int64_t Integer = 0;      // INTEGER
  uint64_t Unsigned = 0;    // Counter32, Gauge32, TimeTicks, Counter64
  std::string_view Octets;  // OCTET STRING, IpAddress, Opaque; OBJECT IDENTIFIER as BER content octets

  static TMibValue OfInteger(int64_t Number) { return {MibTag::Integer, Number, 0, {}}; }
  static TMibValue OfUnsigned(int32_t Tag, uint64_t Number) { return {Tag, 0, Number, {}}; }
  static TMibValue OfOctets(int32_t Tag, std::string_view Octets) { return {Tag, 0, 0, Octets}; }
};

// The value's text: an enumerated INTEGER as "label(n)" (n alone when no label has it), BITS as
// the names of the bits set, a DISPLAY-HINT applied, a DateAndTime as ISO 8601, then the units
// after a space. Without a syntax, or one that does not fit the tag, numbers are shown in decimal,
// octets as they are when they are text, as hex pairs ("00:1A:2B") when not.
std::string ShowMibValue(const TMibValue& Value, const TMibSyntax* Syntax, std::string_view Units);

// RFC 2579 3.1 octet-format DISPLAY-HINT applied to octets ("1x:", "255a", "1d.1d.1d.1d",
// "*1x:/"); nothing when the hint is malformed.
std::optional<std::string> ApplyOctetHint(std::string_view Hint, std::string_view Octets);

// RFC 2579 3.1 integer-format DISPLAY-HINT: "d", "d-2" (an implied decimal point), "x", "o",
// "b"; nothing when the hint is none of them.
std::optional<std::string> ApplyIntegerHint(std::string_view Hint, int64_t Number);

// SNMPv2-TC's DateAndTime (8 or 11 octets) as ISO 8601: "2026-12-18T02:15:48.3+01:00", without
// the offset when the value has none; nothing when the octets are not a date and time.
std::optional<std::string> DateAndTimeText(std::string_view Octets);

// The bits set in a BITS value, lowest first, named where the syntax names them: "live(5) src(7)"
// (a bit without a name as its number); "" when none is set. Bit 0 is the high bit of the first octet.
std::string ShowBits(std::string_view Octets, const std::vector<TMibNamedNumber>& Named);

// The arcs of an OBJECT IDENTIFIER's BER content octets; nothing when they are not well formed.
std::optional<std::vector<uint32_t>> DecodeBerOid(std::string_view Content);
