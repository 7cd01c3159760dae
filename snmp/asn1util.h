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

// ReadBerItem's text of an item with this tag whose content fits: the content itself, a number, or
// a dotted identifier or address (see BerTextIsContent), made from the content where it is shown.
std::string BerContentText(int32_t tag, std::string_view content);

// The values ReadBerItem's text gives of number content: INTEGER in two's complement, and the
// unsigned types (Counter32, Gauge32, TimeTicks), each the low 32 bits of content of any length.
int32_t BerSignedValue(std::string_view content);
uint32_t BerUnsignedValue(std::string_view content);

// Where ReadBerItem finds an item: its tag, and its content when that fits in the data.
struct TBerContent {
  int32_t Tag = BerNoItem;
  bool Fits = false;
  std::string_view Content;  // a view of the data
};

// ReadBerItem without the text: the tag and content it would read them from, the position moved
// alike. The text is then the content itself where BerTextIsContent(Tag), else WriteBerText's.
TBerContent LocateBerItem(std::string_view data, int32_t& pos);

// Whether ReadBerItem's text of an item with this tag is its content as it stands: OCTET STRING,
// Opaque, constructed items and every tag without a rule of its own.
bool BerTextIsContent(int32_t tag);

// The most characters ReadBerItem's text of `size` content octets takes, whatever the tag.
constexpr size_t MaxBerTextLength(size_t size) { return 4 * size + 11; }

// Writes ReadBerItem's text of the content of an item with this tag at `out`, which has room for
// MaxBerTextLength(content.size()) characters, and returns the end of what it wrote.
char* WriteBerText(char* out, int32_t tag, std::string_view content);
