/*
 * Builds each item from the inside out: the typed writers make the content octets first, then hand
 * them to BerItem, which puts tag and length in front, since the length is known only once the
 * content is complete. No state is kept between calls.
 */
#include "snmp/berwriter.h"

#include <cctype>
#include <charconv>

namespace {

void AppendLength(std::string& out, std::size_t length) {
  if (length < 0x80) {
    out += static_cast<char>(length);
    return;
  }
  int octets = 0;
  for (std::size_t rest = length; rest != 0; rest >>= 8) ++octets;
  // Long form: the first octet is 0x80 plus the number of length octets, so a length of 300
  // becomes 82 01 2C.
  out += static_cast<char>(0x80 | octets);
  for (int i = octets - 1; i >= 0; --i) out += static_cast<char>(length >> (8 * i));
}

// Base 128, most significant group first, every group but the last with its high bit set.
void AppendSubIdentifier(std::string& out, uint64_t value) {
  int groups = 1;
  for (uint64_t rest = value >> 7; rest != 0; rest >>= 7) ++groups;
  for (int i = groups - 1; i >= 0; --i) out += static_cast<char>(((value >> (7 * i)) & 0x7F) | (i > 0 ? 0x80 : 0));
}

}  // namespace

std::size_t BerHeaderLength(std::size_t ContentLength) {
  std::size_t octets = 2;
  if (ContentLength >= 0x80)
    for (std::size_t rest = ContentLength; rest != 0; rest >>= 8) ++octets;
  return octets;
}

std::string BerItem(uint8_t Tag, std::string_view Content) {
  std::string item;
  item.reserve(BerHeaderLength(Content.size()) + Content.size());
  item += static_cast<char>(Tag);
  AppendLength(item, Content.size());
  item.append(Content);
  return item;
}

std::string BerIntegerItem(int64_t Value) {
  // Octets are dropped from the top while the next one's high bit still gives the sign.
  int octets = 8;
  while (octets > 1) {
    const auto top = static_cast<uint8_t>(static_cast<uint64_t>(Value) >> (8 * (octets - 1)));
    const bool nextHigh = (static_cast<uint64_t>(Value) >> (8 * (octets - 2) + 7) & 1) != 0;
    // For 128 six zero octets go and the seventh stays, because 0x80 alone would read as negative:
    // 00 80. For -128 the single octet 80 is enough.
    if ((top == 0x00 && !nextHigh) || (top == 0xFF && nextHigh))
      --octets;
    else
      break;
  }
  std::string content;
  for (int i = octets - 1; i >= 0; --i) content += static_cast<char>(static_cast<uint64_t>(Value) >> (8 * i));
  return BerItem(BerInteger, content);
}

std::string BerUnsignedItem(uint8_t Tag, uint32_t Value) {
  std::string content;
  for (int i = 3; i >= 0; --i) {
    const auto octet = static_cast<uint8_t>(Value >> (8 * i));
    // The last octet is exempt, so that 0 still gets one content octet.
    if (content.empty() && octet == 0 && i > 0) continue;
    if (content.empty() && octet >= 0x80) content += '\0';
    content += static_cast<char>(octet);
  }
  return BerItem(Tag, content);
}

std::optional<std::string> BerObjectIdItem(std::string_view Dotted) {
  uint32_t arcs[128];
  std::size_t count = 0;
  for (std::size_t start = 0; start <= Dotted.size();) {
    std::size_t end = Dotted.find('.', start);
    if (end == std::string_view::npos) end = Dotted.size();
    const char* first = Dotted.data() + start;
    const char* last = Dotted.data() + end;
    // A trailing dot leaves start equal to the size, so one more, empty arc is seen here and
    // refused.
    if (count == std::size(arcs) || first == last || !std::isdigit(static_cast<unsigned char>(*first)))
      return std::nullopt;
    const auto [at, error] = std::from_chars(first, last, arcs[count]);
    if (error != std::errc() || at != last) return std::nullopt;
    ++count;
    start = end + 1;
  }
  if (count < 2 || arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40)) return std::nullopt;
  std::string content;
  // The first two arcs share one sub-identifier: 1.3 gives 43, the octet 2B. The sum needs 64
  // bits, as 2.4294967295 gives 4294967375. Second arcs below 40 under 0 and 1 keep 0.40 distinct
  // from 1.0.
  AppendSubIdentifier(content, uint64_t{arcs[0]} * 40 + arcs[1]);
  for (std::size_t i = 2; i < count; ++i) AppendSubIdentifier(content, arcs[i]);
  return BerItem(BerObjectId, content);
}
