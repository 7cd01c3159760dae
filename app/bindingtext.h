// Rendering of a trap's uptime and variable bindings as display-entry lines.
#pragma once

#include <cstdint>
#include <string>

// Hundredths of a second as "hh:mm:ss", with "<days>-" in front when a day or more has passed.
std::string FormatUpTime(int32_t Ticks);

// One binding as one line (without the leading TAB): readable labels for sysDescr.0,
// ifPhysAddress and the maker's objects, "<ObjectId>: <ValueText>" for everything else.
// Octet forms (Serial, Connected) show only the octets the value has.
std::string DescribeBinding(const std::string& ObjectId, const std::string& ValueText);

// The numeric value of the last arc of a dotted identifier (at most its first ten characters),
// or -1 when it is not a number. The identifier's first character is never examined.
int32_t LastArcOf(const std::string& ObjectId);
