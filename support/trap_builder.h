// Builds SNMP messages in BER for tests and benchmarks that need real datagrams. Only the forms the
// tests send: definite lengths, SNMPv1 Trap-PDUs with OCTET STRING bindings or bindings given as
// octets, and the nested shape that hostile senders use.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace trap_builder {

// A definite length field: the short form below 128, the long form above.
inline std::string LengthField(size_t n) {
  if (n < 0x80) return std::string(1, static_cast<char>(n));
  std::string digits;
  for (size_t v = n; v != 0; v >>= 8) digits.insert(digits.begin(), static_cast<char>(v & 0xFF));
  return static_cast<char>(0x80 | digits.size()) + digits;
}

// One item: identifier octet, definite length (short or long form), content.
inline std::string Tlv(uint8_t tag, const std::string& content) {
  return static_cast<char>(tag) + LengthField(content.size()) + content;
}

inline std::string Integer(int32_t value) {
  std::string content;
  auto v = static_cast<int64_t>(value);
  do {
    content.insert(content.begin(), static_cast<char>(v & 0xFF));
    v >>= 8;
  } while (!((v == 0 && (content.front() & 0x80) == 0) || (v == -1 && (content.front() & 0x80) != 0)));
  return Tlv(0x02, content);
}

inline std::string OctetString(const std::string& text) { return Tlv(0x04, text); }

inline std::string Oid(const std::string& dotted) {
  std::vector<uint32_t> arcs;
  std::istringstream in(dotted);
  for (std::string arc; std::getline(in, arc, '.');) arcs.push_back(static_cast<uint32_t>(std::stoul(arc)));
  std::string content;
  for (size_t i = 1; i < arcs.size(); ++i) {
    uint32_t x = i == 1 ? arcs[0] * 40 + arcs[1] : arcs[i];
    std::string sub(1, static_cast<char>(x & 0x7F));
    for (x >>= 7; x != 0; x >>= 7) sub.insert(sub.begin(), static_cast<char>(0x80 | (x & 0x7F)));
    content += sub;
  }
  return Tlv(0x06, content);
}

// An SNMPv1 Trap-PDU message, community "public", agent 10.0.0.5, generic 6 (enterpriseSpecific),
// time-stamp 100, whose variable-bindings SEQUENCE holds Content as it stands.
inline std::string V1TrapWithBindingContent(const std::string& enterprise, int32_t specific,
                                            const std::string& content) {
  const std::string pdu = Oid(enterprise) + Tlv(0x40, std::string("\x0A\x00\x00\x05", 4)) + Integer(6) +
                          Integer(specific) + Tlv(0x43, std::string(1, 100)) + Tlv(0x30, content);
  return Tlv(0x30, Integer(0) + OctetString("public") + Tlv(0xA4, pdu));
}

// The same with one OCTET STRING binding per pair.
inline std::string V1Trap(const std::string& enterprise, int32_t specific,
                          const std::vector<std::pair<std::string, std::string>>& bindings) {
  std::string list;
  for (const auto& [oid, value] : bindings) list += Tlv(0x30, Oid(oid) + OctetString(value));
  return V1TrapWithBindingContent(enterprise, specific, list);
}

// Depth empty SEQUENCEs, each inside the one before. As the content of variable-bindings it is the
// costliest shape a datagram can take: every binding the decoder reads has a name and a value whose
// texts are the rest of the message. Built outside in from the lengths, so that a deep one costs
// no more than its size.
inline std::string NestedSequences(size_t depth) {
  std::vector<size_t> lengths(depth + 1, 0);  // lengths[i]: content of the SEQUENCE i levels up
  for (size_t i = 1; i <= depth; ++i) lengths[i] = lengths[i - 1] + 1 + LengthField(lengths[i - 1]).size();
  std::string nested;
  nested.reserve(lengths[depth] + 8);
  for (size_t i = depth; i >= 1; --i) nested += '\x30' + LengthField(lengths[i - 1]);
  return nested;
}

}  // namespace trap_builder
