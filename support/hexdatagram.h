// The hex datagram format that snmpdecode reads and that test fixtures and benchmarks are written
// in: "30 03  # SEQUENCE".
#pragma once

#include <optional>
#include <string>
#include <string_view>

// One datagram written as hex digits. White space (space, TAB, CR, LF, VT, FF) is ignored
// and "#" starts a comment that runs to the end of the line; an odd number of digits or
// any other character gives std::nullopt.
std::optional<std::string> ParseHexDatagram(std::string_view text);
