#include "snmp/asn1util.h"

namespace {

// The octet at a 1-based position, or 0 outside the data.
uint8_t OctetAt(std::string_view data, int32_t pos) {
  if (pos < 1 || static_cast<int64_t>(pos) > static_cast<int64_t>(data.size())) return 0;
  return static_cast<uint8_t>(data[static_cast<size_t>(pos) - 1]);
}

// Texts are built in a small buffer and appended in pieces: far cheaper than growing the
// string a character at a time.
class TTextBuffer {
 public:
  explicit TTextBuffer(std::string& out) : FOut(out) {}
  ~TTextBuffer() { Flush(); }

  // The 32 bits as a signed decimal.
  void Signed(uint32_t bits) {
    Reserve(11);
    uint32_t v = bits;
    if (static_cast<int32_t>(bits) < 0) {
      *FEnd++ = '-';
      v = 0u - bits;
    }
    if (v < 10) {  // most arcs of an object identifier
      *FEnd++ = static_cast<char>('0' + v);
      return;
    }
    char digits[10];
    int n = 0;
    for (; v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    while (n > 0) *FEnd++ = digits[--n];
  }
  void Char(char c) {
    Reserve(1);
    *FEnd++ = c;
  }

 private:
  void Reserve(size_t n) {
    if (static_cast<size_t>(FBuf + sizeof FBuf - FEnd) < n) Flush();
  }
  void Flush() {
    FOut.append(FBuf, FEnd);
    FEnd = FBuf;
  }

  std::string& FOut;
  char FBuf[128];
  char* FEnd = FBuf;
};

void AppendSigned(std::string& out, uint32_t bits) { TTextBuffer(out).Signed(bits); }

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

void AppendOidText(std::string& out, std::string_view content) {
  TTextBuffer text(out);
  int32_t pos = 1;
  bool first = true;
  while (static_cast<size_t>(pos) <= content.size()) {
    const auto x = static_cast<uint32_t>(ReadOidSubId(content, pos));
    if (first) {
      const uint32_t arc = x < 40 ? 0 : x < 80 ? 1 : 2;
      text.Signed(arc);
      text.Char('.');
      text.Signed(x - 40 * arc);
      first = false;
    } else {
      text.Char('.');
      text.Signed(x);
    }
  }
}

void AppendIpText(std::string& out, std::string_view content) {
  TTextBuffer text(out);
  for (size_t i = 0; i < content.size(); ++i) {
    if (i > 0) text.Char('.');
    text.Signed(static_cast<uint8_t>(content[i]));
  }
}

}  // namespace

int32_t ReadBerLength(std::string_view data, int32_t& pos) {
  const uint8_t first = OctetAt(data, pos++);
  if (first < 0x80) return first;
  uint32_t length = 0;
  for (int n = first & 0x7F; n > 0; --n) length = length * 256 + OctetAt(data, pos++);
  return static_cast<int32_t>(length);
}

int32_t ReadOidSubId(std::string_view data, int32_t& pos) {
  uint32_t value = 0;
  uint8_t b;
  do {
    b = OctetAt(data, pos++);
    value = value * 128 + (b & 0x7F);
  } while (b >= 0x80);
  return static_cast<int32_t>(value);
}

std::string OidToText(std::string_view content) {
  std::string text;
  AppendOidText(text, content);
  return text;
}

int32_t ReadBerItem(std::string_view data, int32_t& pos, std::string& text) {
  text.clear();
  const auto size = static_cast<int64_t>(data.size());
  if (pos < 1 || static_cast<int64_t>(pos) + 1 > size) return BerNoItem;
  const int32_t tag = OctetAt(data, pos++);
  const auto count = static_cast<uint32_t>(ReadBerLength(data, pos));
  if (static_cast<int64_t>(pos) + count - 1 > size) return tag;

  const std::string_view content = data.substr(static_cast<size_t>(pos) - 1, count);
  if (tag & 0x20) {
    AssignOctets(text, content);
    return tag;
  }
  switch (tag) {
    case 0x01: case 0x02: case 0x0A:
      AppendSigned(text, SignedContent(content));
      break;
    case 0x05:
      break;
    case 0x06:
      AppendOidText(text, content);
      break;
    case 0x40:
      AppendIpText(text, content);
      break;
    case 0x41: case 0x42: case 0x43:
      AppendSigned(text, UnsignedContent(content));
      break;
    default:  // OCTET STRING, Opaque and every tag without a rule of its own
      AssignOctets(text, content);
  }
  pos += static_cast<int32_t>(count);
  return tag;
}

TBerItem ReadBerItem(std::string_view data, int32_t& pos) {
  TBerItem item;
  item.Tag = ReadBerItem(data, pos, item.Text);
  return item;
}
