// Writer of BER items (ITU-T X.690) for the messages the program sends: one identifier octet, the
// definite length in its shortest form, the content. The reader is asn1util.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr uint8_t BerInteger = 0x02;
inline constexpr uint8_t BerOctetString = 0x04;
inline constexpr uint8_t BerObjectId = 0x06;
inline constexpr uint8_t BerSequence = 0x30;
inline constexpr uint8_t BerCounter32 = 0x41;

// The octets of the identifier and the length of an item whose content has this many octets.
std::size_t BerHeaderLength(std::size_t ContentLength);

// One item: Tag, the length of Content, Content.
std::string BerItem(uint8_t Tag, std::string_view Content);

// An INTEGER in the fewest two's-complement octets.
std::string BerIntegerItem(int64_t Value);

// An unsigned 32-bit value (Counter32, Gauge32, TimeTicks) under Tag: the fewest octets, with a
// zero octet before a first one whose high bit is set.
std::string BerUnsignedItem(uint8_t Tag, uint32_t Value);

// An OBJECT IDENTIFIER from dotted text ("1.3.6.1.6.3.15.1.1.4.0"): at least two arcs, the first
// 0, 1 or 2, each arc a decimal number below 2^32; nothing for any other text.
std::optional<std::string> BerObjectIdItem(std::string_view Dotted);
