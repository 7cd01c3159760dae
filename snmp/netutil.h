// Reading numbers from text, and the millisecond clock; shared by the SNMP units.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Value of a hexadecimal digit, or -1 when `c` is not one.
int HexDigitValue(char c);

// Reads a 32-bit signed integer: leading spaces, an optional sign, then decimal digits in
// the 32-bit signed range, or one to eight hexadecimal digits after "$", "x", "X", "0x" or
// "0X" (a sign before the prefix negates the 32-bit value). Nothing may follow. Anything
// else, the empty text included, gives `def`.
int32_t StrToIntDef(std::string_view text, int32_t def);

// A port number written in decimal digits only (leading zeros allowed), 0 to 65535; nothing for
// any other text, so that a sign, a blank or a value that would wrap never names a port.
std::optional<uint16_t> ParsePortNumber(std::string_view text);

// The current time of a steady clock in milliseconds, low 32 bits; wraps after 2^32 ms.
uint32_t MillisecondTick();
