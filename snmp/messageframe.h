// The frame of an SNMP message as the program's answers need it: where each header field, the
// scoped PDU and the PDU's request-id and variable bindings lie in the datagram. Stricter than the
// decoder (snmprec.h), which makes what it can of any octets: every item must lie whole within
// the one around it, with a definite length of at most four octets, and the fields must have
// the types RFC 3412 and RFC 3416 give them. A message that the frame does not read is never
// answered.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A PDU other than the SNMPv1 Trap-PDU (RFC 3416 3): its tag, and the request-id and
// variable-bindings items as they stand in the message.
struct TPduFrame {
  uint8_t Tag = 0;
  int32_t RequestId = 0;
  std::string_view RequestIdItem;  // the INTEGER item, identifier and length included
  std::string_view BindingsItem;   // the SEQUENCE item, identifier and length included
};

// The scoped PDU of an SNMPv3 message (RFC 3412 6): the context and the PDU.
struct TScopedPduFrame {
  std::string_view ContextEngineId;
  std::string_view ContextName;
  std::optional<TPduFrame> Pdu;  // none for a Trap-PDU or a PDU the frame does not read
};

struct TMessageFrame {
  int32_t Version = 0;  // 0 SNMPv1, 1 SNMPv2c, 3 SNMPv3
  // SNMPv1 and SNMPv2c.
  std::string_view Community;
  std::optional<TPduFrame> Pdu;
  // SNMPv3 (RFC 3412 6, RFC 3414 2.4).
  int32_t MsgId = 0;
  uint8_t MsgFlags = 0;
  int32_t SecurityModel = 0;
  std::string_view EngineId;
  int32_t EngineBoots = 0;
  int32_t EngineTime = 0;
  std::string_view UserName;
  std::string_view AuthParameters;
  std::string_view PrivParameters;
  std::string_view EncryptedPdu;             // msgData's OCTET STRING content when encrypted
  std::optional<TScopedPduFrame> ScopedPdu;  // when msgData is a plaintext scoped PDU
};

// The frame of a datagram, or none when it is no SNMP message the frame reads: the outer
// SEQUENCE must hold the whole datagram, and each version its fields.
std::optional<TMessageFrame> ReadMessageFrame(std::string_view Datagram);

// A scoped PDU's frame from the plaintext of an encrypted one; octets after its SEQUENCE (the
// cipher's padding) are passed over.
std::optional<TScopedPduFrame> ReadScopedPduFrame(std::string_view Plain);
