// Rendering of a trap's uptime and variable bindings as display-entry lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Hundredths of a second as "hh:mm:ss", with "<days>-" in front when a day or more has passed.
// TimeTicks are unsigned: up to 497 days.
std::string FormatUpTime(uint32_t Ticks);

// A binding's value text as the entry shows it. The decoder gives every 32-bit number signed;
// Counter32, Gauge32 and TimeTicks (tags 0x41 to 0x43) are unsigned by nature, so their negative
// texts are shown as the unsigned numbers they are. Everything else is shown as it came.
std::string ShownValueText(std::string_view ValueText, int32_t ValueTag);

// One binding as one line (without the leading TAB): readable labels for sysDescr.0,
// ifPhysAddress and the maker's objects, "<ObjectId>: <ValueText>" for everything else.
// Octet forms (Serial, Connected) show only the octets the value has.
std::string DescribeBinding(std::string_view ObjectId, std::string_view ValueText);

// The numeric value of the last arc of a dotted identifier (at most its first ten characters),
// or -1 when it is not a number. The identifier's first character is never examined.
int32_t LastArcOf(std::string_view ObjectId);
