#include "snmp/asn1util.h"

#include <charconv>

namespace {

// The octet at a 1-based position, or 0 outside the data.
uint8_t OctetAt(std::string_view data, int32_t pos) {
  if (pos < 1 || static_cast<int64_t>(pos) > static_cast<int64_t>(data.size())) return 0;
  return static_cast<uint8_t>(data[static_cast<size_t>(pos) - 1]);
}

void AppendSigned(std::string& out, uint32_t bits) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(bits)).ptr;
  out.append(digits, end);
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
  int32_t pos = 1;
  bool first = true;
  while (static_cast<size_t>(pos) <= content.size()) {
    const auto x = static_cast<uint32_t>(ReadOidSubId(content, pos));
    if (first) {
      const uint32_t arc = x < 40 ? 0 : x < 80 ? 1 : 2;
      AppendSigned(out, arc);
      out += '.';
      AppendSigned(out, x - 40 * arc);
      first = false;
    } else {
      out += '.';
      AppendSigned(out, x);
    }
  }
}

void AppendIpText(std::string& out, std::string_view content) {
  for (size_t i = 0; i < content.size(); ++i) {
    if (i > 0) out += '.';
    AppendSigned(out, static_cast<uint8_t>(content[i]));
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
    text.assign(content);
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
      text.assign(content);
  }
  pos += static_cast<int32_t>(count);
  return tag;
}

TBerItem ReadBerItem(std::string_view data, int32_t& pos) {
  TBerItem item;
  item.Tag = ReadBerItem(data, pos, item.Text);
  return item;
}
