/*
 * Walks the BER encoding of an SNMP message without copying it. TItemReader takes one item at a
 * time off a view, and each nested item gets a reader of its own, so a length cannot reach past
 * the item around it. ReadMessageFrame opens the outer SEQUENCE and reads the version;
 * ReadVersion3 takes over for SNMPv3, and ReadPdu serves every version. The views in the result
 * point into the caller's octets, which must outlive it.
 */
#include "snmp/messageframe.h"

namespace {

constexpr uint8_t Integer = 0x02;
constexpr uint8_t OctetString = 0x04;
constexpr uint8_t Sequence = 0x30;
constexpr uint8_t TrapPdu = 0xA4;

// One item read: its tag, its content, and the whole item.
struct TItem {
  uint8_t Tag = 0;
  std::string_view Content;
  std::string_view Whole;
};

// Reads items one after the other from the octets it is given, each one whole within them.
class TItemReader {
 public:
  explicit TItemReader(std::string_view Data) : FRest(Data) {}

  std::optional<TItem> Next() {
    if (FRest.size() < 2) return std::nullopt;
    const auto tag = static_cast<uint8_t>(FRest[0]);
    // Only one-octet identifiers: SNMP has no tag above 30.
    if ((tag & 0x1F) == 0x1F) return std::nullopt;
    size_t at = 1;
    uint64_t length = static_cast<uint8_t>(FRest[at++]);
    // Long form: the low seven bits count the length octets that follow, so 82 01 2C gives 1 * 256
    // + 44 = 300.
    if (length & 0x80) {
      const size_t octets = length & 0x7F;
      if (octets == 0 || octets > 4 || FRest.size() < at + octets) return std::nullopt;  // indefinite or too long
      length = 0;
      for (size_t i = 0; i < octets; ++i) length = length << 8 | static_cast<uint8_t>(FRest[at++]);
    }
    // Compared with what remains instead of adding to the length; the checks above keep `at`
    // within FRest, so the subtraction cannot wrap.
    if (length > FRest.size() - at) return std::nullopt;
    TItem item{tag, FRest.substr(at, length), FRest.substr(0, at + length)};
    FRest.remove_prefix(at + length);
    return item;
  }

  // The next item when it has this tag.
  std::optional<TItem> Next(uint8_t Tag) {
    std::optional<TItem> item = Next();
    // An item with another tag has been consumed all the same, so a reader cannot try one tag and
    // then another at the same place.
    return item && item->Tag == Tag ? item : std::nullopt;
  }

  // The next item when it is an INTEGER that fits in 32 bits, its value.
  std::optional<int32_t> NextInt32() {
    const std::optional<TItem> item = Next(Integer);
    // Five octets leave room for a redundant sign octet: 00 7F FF FF FF reads as 2147483647, while
    // 00 80 00 00 00 fails the range check below.
    if (!item || item->Content.empty() || item->Content.size() > 5) return std::nullopt;
    // The first octet carries the sign, the others are unsigned: FF 7F gives -1 * 256 + 127 =
    // -129.
    int64_t value = static_cast<int8_t>(item->Content[0]);
    for (size_t i = 1; i < item->Content.size(); ++i) value = value * 256 + static_cast<uint8_t>(item->Content[i]);
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
  }

  bool AtEnd() const { return FRest.empty(); }

 private:
  std::string_view FRest;
};

std::optional<TPduFrame> ReadPdu(const TItem& Pdu) {
  // The SNMPv1 Trap-PDU starts with other fields than a request-id, so the layout read below does
  // not fit it.
  if (Pdu.Tag < 0xA0 || Pdu.Tag > 0xA8 || Pdu.Tag == TrapPdu) return std::nullopt;
  TItemReader fields(Pdu.Content);
  TPduFrame frame;
  frame.Tag = Pdu.Tag;
  const std::optional<TItem> requestId = fields.Next(Integer);
  if (!requestId) return std::nullopt;
  // The item is read a second time from its own octets, because NextInt32 gives only the value and
  // the frame keeps the encoded item too.
  if (const std::optional<int32_t> value = TItemReader(requestId->Whole).NextInt32())
    frame.RequestId = *value;
  else
    return std::nullopt;
  frame.RequestIdItem = requestId->Whole;
  // The values are not kept, but both must be present to reach the bindings; a GetBulk has its
  // non-repeaters and max-repetitions in these places.
  if (!fields.NextInt32() || !fields.NextInt32()) return std::nullopt;  // error-status, error-index
  const std::optional<TItem> bindings = fields.Next(Sequence);
  if (!bindings || !fields.AtEnd()) return std::nullopt;
  frame.BindingsItem = bindings->Whole;
  return frame;
}

std::optional<TScopedPduFrame> ReadScopedPdu(const TItem& Scoped) {
  TItemReader fields(Scoped.Content);
  const std::optional<TItem> engine = fields.Next(OctetString);
  // Each read depends on the one before, so testing the last one proves them all present.
  const std::optional<TItem> name = engine ? fields.Next(OctetString) : std::nullopt;
  const std::optional<TItem> pdu = name ? fields.Next() : std::nullopt;
  if (!pdu || !fields.AtEnd()) return std::nullopt;
  // A PDU that ReadPdu refuses leaves only Pdu empty; the context is still returned.
  return TScopedPduFrame{engine->Content, name->Content, ReadPdu(*pdu)};
}

// msgGlobalData, msgSecurityParameters (of the user-based model) and msgData into Frame.
bool ReadVersion3(TItemReader& Fields, TMessageFrame& Frame) {
  const std::optional<TItem> global = Fields.Next(Sequence);
  if (!global) return false;
  TItemReader header(global->Content);
  const std::optional<int32_t> id = header.NextInt32();
  const std::optional<int32_t> maxSize = id ? header.NextInt32() : std::nullopt;
  const std::optional<TItem> flags = maxSize ? header.Next(OctetString) : std::nullopt;
  const std::optional<int32_t> model = flags ? header.NextInt32() : std::nullopt;
  // A present model means that id and flags were read as well, so both may be dereferenced. msgID
  // has no negative values.
  if (!model || flags->Content.size() != 1 || !header.AtEnd() || *id < 0) return false;
  Frame.MsgId = *id;
  Frame.MsgFlags = static_cast<uint8_t>(flags->Content[0]);
  Frame.SecurityModel = *model;

  const std::optional<TItem> security = Fields.Next(OctetString);
  if (!security) return false;
  // The OCTET STRING wraps a complete SEQUENCE, hence one reader for the wrapper and another for
  // the fields in it.
  TItemReader outer(security->Content);
  const std::optional<TItem> usm = outer.Next(Sequence);
  if (!usm || !outer.AtEnd()) return false;
  TItemReader params(usm->Content);
  const std::optional<TItem> engine = params.Next(OctetString);
  const std::optional<int32_t> boots = engine ? params.NextInt32() : std::nullopt;
  const std::optional<int32_t> time = boots ? params.NextInt32() : std::nullopt;
  const std::optional<TItem> user = time ? params.Next(OctetString) : std::nullopt;
  const std::optional<TItem> auth = user ? params.Next(OctetString) : std::nullopt;
  const std::optional<TItem> priv = auth ? params.Next(OctetString) : std::nullopt;
  if (!priv || !params.AtEnd()) return false;
  Frame.EngineId = engine->Content;
  Frame.EngineBoots = *boots;
  Frame.EngineTime = *time;
  Frame.UserName = user->Content;
  Frame.AuthParameters = auth->Content;
  Frame.PrivParameters = priv->Content;

  const std::optional<TItem> data = Fields.Next();
  if (!data) return false;
  // The privacy flag decides which type msgData must have. Ciphertext is only located here; once
  // decrypted, it goes through ReadScopedPduFrame.
  if ((Frame.MsgFlags & 0x02) != 0) {
    if (data->Tag != OctetString) return false;
    Frame.EncryptedPdu = data->Content;
    return true;
  }
  if (data->Tag != Sequence) return false;
  Frame.ScopedPdu = ReadScopedPdu(*data);
  return Frame.ScopedPdu.has_value();
}

}  // namespace

std::optional<TMessageFrame> ReadMessageFrame(std::string_view Datagram) {
  TItemReader whole(Datagram);
  const std::optional<TItem> message = whole.Next(Sequence);
  if (!message || !whole.AtEnd()) return std::nullopt;
  TItemReader fields(message->Content);
  TMessageFrame frame;
  const std::optional<int32_t> version = fields.NextInt32();
  if (!version) return std::nullopt;
  frame.Version = *version;
  if (frame.Version == 0 || frame.Version == 1) {
    const std::optional<TItem> community = fields.Next(OctetString);
    const std::optional<TItem> pdu = community ? fields.Next() : std::nullopt;
    if (!pdu) return std::nullopt;
    frame.Community = community->Content;
    // Here too a refused PDU leaves Pdu empty and the message still has a frame, so callers must
    // test Pdu.
    frame.Pdu = ReadPdu(*pdu);
  } else if (frame.Version != 3 || !ReadVersion3(fields, frame)) {
    return std::nullopt;
  }
  if (!fields.AtEnd()) return std::nullopt;
  return frame;
}

std::optional<TScopedPduFrame> ReadScopedPduFrame(std::string_view Plain) {
  TItemReader reader(Plain);
  const std::optional<TItem> scoped = reader.Next(Sequence);
  if (!scoped) return std::nullopt;
  return ReadScopedPdu(*scoped);
}
