// Test fixtures written as annotated hex: "30 03  # SEQUENCE".
#pragma once

#include <string>
#include <string_view>

#include "support/hexdatagram.h"

inline std::string HexBytes(std::string_view hex) { return ParseHexDatagram(hex).value(); }
