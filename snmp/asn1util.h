// Reader of BER items (ITU-T X.690): turns SNMP octets into text, one item at a time.
//
// Positions are 1-based 32-bit integers owned by the caller; every operation reads at the
// position and advances it past what it consumed. Octets past the end of the data read as
// zero and are never taken from outside it. Numbers are 32-bit and printed as signed
// decimal, so 4294967295 prints as "-1". Nothing here throws or reports an error: data
// that runs out yields an empty text and tag 5.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Tag reported when no item could be read (the NULL tag).
inline constexpr int32_t BerNoItem = 5;

// One item read by ReadBerItem: its text and its tag (the identifier octet, or BerNoItem).
struct TBerItem {
  std::string Text;
  int32_t Tag = BerNoItem;
};

// One length field (definite forms; the indefinite form reads as 0). More than four
// length octets keep only the last four.
int32_t ReadBerLength(std::string_view data, int32_t& pos);

// One base-128 sub-identifier of an object identifier, in 32 bits.
int32_t ReadOidSubId(std::string_view data, int32_t& pos);

// Dotted text of object identifier content ("1.3.6.1.4.1"); empty content gives "".
std::string OidToText(std::string_view content);

// One whole item. A constructed item's text is its content and the position stays on its
// first content octet, so the next call reads its first inner item. An item whose content
// does not fit gives its tag, an empty text and the position just past its length octets.
TBerItem ReadBerItem(std::string_view data, int32_t& pos);

// The same, writing the text into `text` (its storage is reused) and returning the tag.
int32_t ReadBerItem(std::string_view data, int32_t& pos, std::string& text);

// ReadBerItem without the text: the tag, the position moved alike (so a constructed item is
// entered). For items that are passed or entered and not kept.
int32_t SkipBerItem(std::string_view data, int32_t& pos);

// ReadBerItem for a number: StrToIntDef(text, 0) of the text it would give, without making
// that text.
int32_t ReadBerNumber(std::string_view data, int32_t& pos);
