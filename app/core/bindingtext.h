// Rendering of a trap's uptime and variable bindings as display-entry lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Hundredths of a second as "hh:mm:ss", with "<days>-" in front when a day or more has passed.
// TimeTicks are unsigned: up to 497 days.
std::string FormatUpTime(uint32_t Ticks);

// The tag of an OCTET STRING, whose value text the decoder gives as its octets.
inline constexpr int32_t OctetStringTag = 0x04;

// Whether an OCTET STRING's octets are not text: they hold NUL or another C0 control other than
// TAB, CR and LF. DEL and octets from 0x80 up are code page 1252 text.
bool IsBinaryOctets(std::string_view Octets);

// Octets as upper-case hex pairs joined by colons ("00:A0:C9:14:4E:2F"); no octets, "".
std::string HexPairs(std::string_view Octets);

// One binding as one line (without the leading TAB), from its value's text as BindingValueText gives it
// and its tag: readable labels for sysDescr.0, ifPhysAddress and the maker's objects, each in its
// own form, and "<ObjectId>: <value>" for everything else, where the value of an OCTET STRING that
// IsBinaryOctets is HexPairs. Octet forms (Serial, Connected) show only the octets the value has.
std::string DescribeBinding(std::string_view ObjectId, std::string_view ValueText, int32_t ValueTag);

// Whether the identifier is one of the maker's objects, which DescribeBinding gives the maker's labels.
bool IsMakerObject(std::string_view ObjectId);

// The numeric value of the last arc of a dotted identifier (at most its first ten characters),
// or -1 when it is not a number. The identifier's first character is never examined.
int32_t LastArcOf(std::string_view ObjectId);
