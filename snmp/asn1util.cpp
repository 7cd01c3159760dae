#include "snmp/asn1util.h"

#include <array>

#include "snmp/netutil.h"

namespace {

// The octet at a 1-based position, or 0 outside the data.
uint8_t OctetAt(std::string_view data, int32_t pos) {
  // One unsigned comparison covers both ends: positions below 1 wrap to huge offsets.
  const auto offset = static_cast<uint64_t>(static_cast<int64_t>(pos) - 1);
  return offset < data.size() ? static_cast<uint8_t>(data[offset]) : 0;
}

// Longest text of one 32-bit number: a sign and ten digits.
constexpr size_t MaxNumberLength = 11;

// Digits of v in decimal.
int DecimalDigits(uint32_t v) {
  int n = 1;
  for (uint64_t limit = 10; v >= limit; limit *= 10) ++n;
  return n;
}

// Writes the 32 bits as a signed decimal at `out`, which has room for MaxNumberLength
// characters, and returns the end of what it wrote. The digits are counted first so that each
// goes straight to its place.
inline char* WriteSigned(char* out, uint32_t bits) {
  uint32_t v = bits;
  if (static_cast<int32_t>(bits) < 0) {
    *out++ = '-';
    v = 0u - bits;
  }
  if (v < 10) {
    *out = static_cast<char>('0' + v);
    return out + 1;
  }
  char* const end = out + DecimalDigits(v);
  for (char* digit = end; digit != out; v /= 10) *--digit = static_cast<char>('0' + v % 10);
  return end;
}

void AppendSigned(std::string& out, uint32_t bits) {
  char digits[MaxNumberLength];
  out.append(digits, WriteSigned(digits, bits));
}

// Replaces the text with raw octets (clear and append is the string's fast path).
void AssignOctets(std::string& text, std::string_view octets) {
  text.clear();
  text.append(octets.data(), octets.size());
}

// Two's-complement value of INTEGER content in 32 bits: a negative value is accumulated
// complemented and then turned back, which keeps the low 32 bits of any length.
uint32_t SignedContent(std::string_view content) {
  if (content.empty()) return 0;
  const bool negative = static_cast<uint8_t>(content[0]) >= 0x80;
  const uint8_t flip = negative ? 0xFF : 0x00;
  uint32_t value = 0;
  for (char c : content) value = value * 256 + (static_cast<uint8_t>(c) ^ flip);
  return negative ? ~value : value;  // -(value + 1)
}

uint32_t UnsignedContent(std::string_view content) {
  uint32_t value = 0;
  for (char c : content) value = value * 256 + static_cast<uint8_t>(c);
  return value;
}

// One base-128 sub-identifier at a 0-based offset (see ReadOidSubId), moving the offset past it.
inline uint32_t SubIdAt(std::string_view data, size_t& offset) {
  uint32_t value = 0;
  uint8_t b;
  do {
    b = offset < data.size() ? static_cast<uint8_t>(data[offset]) : 0;
    ++offset;
    value = value * 128 + (b & 0x7F);
  } while (b >= 0x80);
  return value;
}

// Dotted text of object identifier content, written at `text`. A sub-identifier read from k
// octets is below 2^(7k) (or any 32-bit number when k > 4) and prints, with its dot, in at most 4k
// characters; the last one may read one zero octet past the end, and the first one is split into
// "A.B": MaxBerTextLength leaves room for all of it, so no arc, of which a message has dozens, is
// checked for room.
char* WriteOidText(char* text, std::string_view content) {
  if (content.empty()) return text;
  size_t offset = 0;
  const uint32_t first = SubIdAt(content, offset);
  const uint32_t arc = first < 40 ? 0 : first < 80 ? 1 : 2;
  *text++ = static_cast<char>('0' + arc);
  *text++ = '.';
  text = WriteSigned(text, first - 40 * arc);
  while (offset < content.size()) {
    *text++ = '.';
    const auto octet = static_cast<uint8_t>(content[offset]);
    if (octet < 10) {  // the commonest arc: one octet, one digit
      *text++ = static_cast<char>('0' + octet);
      ++offset;
    } else {
      text = WriteSigned(text, SubIdAt(content, offset));
    }
  }
  return text;
}

// Every octet in decimal, dot-separated: at most four characters an octet.
char* WriteIpText(char* text, std::string_view content) {
  for (size_t i = 0; i < content.size(); ++i) {
    if (i > 0) *text++ = '.';
    text = WriteSigned(text, static_cast<uint8_t>(content[i]));
  }
  return text;
}

// How an item's content becomes its text, by its tag.
enum class TTextRule { Octets, Signed, Unsigned, None, Oid, Ip };

constexpr TTextRule RuleOfTag(uint8_t tag) {
  if (tag & 0x20) return TTextRule::Octets;  // constructed: the content, to be walked again
  switch (tag) {
    case 0x01:
    case 0x02:
    case 0x0A:
      return TTextRule::Signed;
    case 0x05:
      return TTextRule::None;
    case 0x06:
      return TTextRule::Oid;
    case 0x40:
      return TTextRule::Ip;
    case 0x41:
    case 0x42:
    case 0x43:
      return TTextRule::Unsigned;
    default:  // OCTET STRING, Opaque and every tag without a rule of its own
      return TTextRule::Octets;
  }
}

// The rule of every identifier octet, looked up rather than tested for each item.
constexpr auto kTextRules = [] {
  std::array<TTextRule, 256> rules{};
  for (size_t tag = 0; tag < rules.size(); ++tag) rules[tag] = RuleOfTag(static_cast<uint8_t>(tag));
  return rules;
}();

// The rule for an identifier octet.
TTextRule TextRule(int32_t tag) { return kTextRules[static_cast<uint8_t>(tag)]; }

// Writes the text of content read under `rule` at `out` (room for MaxBerTextLength).
char* WriteText(char* out, TTextRule rule, std::string_view content) {
  switch (rule) {
    case TTextRule::Octets:
      return std::copy(content.begin(), content.end(), out);
    case TTextRule::Signed:
      return WriteSigned(out, SignedContent(content));
    case TTextRule::Unsigned:
      return WriteSigned(out, UnsignedContent(content));
    case TTextRule::None:
      return out;
    case TTextRule::Oid:
      return WriteOidText(out, content);
    case TTextRule::Ip:
      return WriteIpText(out, content);
  }
  return out;
}

// Writes the text of content read under `rule` into the empty `text`. Octets and numbers, the
// common cases, go straight in; the rest is written into room made for the longest text.
void AppendText(std::string& text, TTextRule rule, std::string_view content) {
  switch (rule) {
    case TTextRule::Octets:
      AssignOctets(text, content);
      break;
    case TTextRule::Signed:
      AppendSigned(text, SignedContent(content));
      break;
    case TTextRule::Unsigned:
      AppendSigned(text, UnsignedContent(content));
      break;
    case TTextRule::None:
      break;
    case TTextRule::Oid:
    case TTextRule::Ip:
      if (content.empty()) break;
      text.resize(MaxBerTextLength(content.size()));
      text.resize(static_cast<size_t>(WriteText(text.data(), rule, content) - text.data()));
      break;
  }
}

// The length field at `pos` (see ReadBerLength), moving `pos` past it.
inline uint32_t LengthAt(std::string_view data, int32_t& pos) {
  const uint8_t first = OctetAt(data, pos++);
  if (first < 0x80) return first;
  uint32_t length = 0;
  for (int n = first & 0x7F; n > 0; --n) length = length * 256 + OctetAt(data, pos++);
  return length;
}

// Where ReadBerItem finds the item at a position: its tag, its content when that fits in the
// data, and the position it moves to.
struct TBerSpan {
  int32_t Tag = BerNoItem;
  bool Fits = false;
  std::string_view Content;
  int32_t Next = 0;
};

// Finds the item at `pos` as ReadBerItem reads it, without making its text. The position goes
// in and out by value so that it stays in a register: every item's place depends on the one
// before, and a store and load for each octet read would lie on that path.
inline TBerSpan LocateItem(std::string_view data, int32_t pos) {
  TBerSpan item;
  item.Next = pos;
  const auto size = static_cast<int64_t>(data.size());
  if (pos < 1 || static_cast<int64_t>(pos) + 1 > size) return item;
  item.Tag = OctetAt(data, pos++);
  const uint32_t count = LengthAt(data, pos);
  item.Next = pos;
  if (static_cast<int64_t>(pos) + count - 1 > size) return item;
  item.Fits = true;
  item.Content = data.substr(static_cast<size_t>(pos) - 1, count);
  if (!(item.Tag & 0x20)) item.Next = pos + static_cast<int32_t>(count);  // a constructed item is entered
  return item;
}

}  // namespace

int32_t ReadBerLength(std::string_view data, int32_t& pos) { return static_cast<int32_t>(LengthAt(data, pos)); }

int32_t ReadOidSubId(std::string_view data, int32_t& pos) {
  // Positions below 1 wrap to offsets past the end, read as zero, and wrap back.
  auto offset = static_cast<size_t>(static_cast<int64_t>(pos) - 1);
  const uint32_t value = SubIdAt(data, offset);
  pos = static_cast<int32_t>(offset + 1);
  return static_cast<int32_t>(value);
}

std::string OidToText(std::string_view content) {
  std::string text;
  AppendText(text, TTextRule::Oid, content);
  return text;
}

int32_t ReadBerItem(std::string_view data, int32_t& pos, std::string& text) {
  text.clear();
  const TBerSpan item = LocateItem(data, pos);
  pos = item.Next;
  if (item.Fits) AppendText(text, TextRule(item.Tag), item.Content);
  return item.Tag;
}

TBerItem ReadBerItem(std::string_view data, int32_t& pos) {
  TBerItem item;
  item.Tag = ReadBerItem(data, pos, item.Text);
  return item;
}

int32_t SkipBerItem(std::string_view data, int32_t& pos) {
  const TBerSpan item = LocateItem(data, pos);
  pos = item.Next;
  return item.Tag;
}

int32_t ReadBerNumber(std::string_view data, int32_t& pos) {
  const TBerSpan item = LocateItem(data, pos);
  pos = item.Next;
  if (!item.Fits) return 0;  // the text is empty
  const TTextRule rule = TextRule(item.Tag);
  switch (rule) {
    case TTextRule::Signed:
      return static_cast<int32_t>(SignedContent(item.Content));  // printed and read back unchanged
    case TTextRule::Unsigned:
      return static_cast<int32_t>(UnsignedContent(item.Content));
    case TTextRule::Octets:
      return StrToIntDef(item.Content, 0);
    case TTextRule::None:
      return 0;
    default: {  // an object identifier or address where a number belongs: rare, so read its text
      std::string text;
      AppendText(text, rule, item.Content);
      return StrToIntDef(text, 0);
    }
  }
}

std::string BerContentText(int32_t tag, std::string_view content) {
  std::string text;
  AppendText(text, TextRule(tag), content);
  return text;
}

int32_t BerSignedValue(std::string_view content) { return static_cast<int32_t>(SignedContent(content)); }

uint32_t BerUnsignedValue(std::string_view content) { return UnsignedContent(content); }

TBerContent LocateBerItem(std::string_view data, int32_t& pos) {
  const TBerSpan item = LocateItem(data, pos);
  pos = item.Next;
  return {item.Tag, item.Fits, item.Content};
}

bool BerTextIsContent(int32_t tag) { return TextRule(tag) == TTextRule::Octets; }

char* WriteBerText(char* out, int32_t tag, std::string_view content) { return WriteText(out, TextRule(tag), content); }
