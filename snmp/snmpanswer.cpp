/*
 * Turns a received datagram into the octets of its reply, or into nothing when one of its
 * conditions fails. Both entry points read the datagram again as a frame and take from it what the
 * reply repeats. The reply is then built from the inside out: PDU, scoped PDU, message. SNMPv3
 * replies share V3Message, which takes the id, boots, time and salt counter from the local engine.
 * The record must still hold the decoding of this same datagram, because its user table and
 * decryption state are used here.
 */
#include "snmp/snmpanswer.h"

#include "snmp/berwriter.h"
#include "snmp/keycache.h"
#include "snmp/messageframe.h"
#include "snmp/snmprec.h"
#include "snmp/usmdigest.h"
#include "snmp/usmprivacy.h"

namespace {

constexpr uint8_t ResponsePdu = 0xA2;
constexpr uint8_t InformRequestPdu = 0xA6;
constexpr uint8_t ReportPdu = 0xA8;
constexpr int32_t UserSecurityModel = 3;
constexpr uint8_t ReportableFlag = 0x04;
constexpr size_t MaxUserNameLength = 32;  // usmUserName's SIZE (RFC 3414)

// The requests, whose msgFlags carry reportable (RFC 3412 6.4): GetRequest, GetNextRequest,
// SetRequest, GetBulkRequest, InformRequest.
bool IsConfirmedClass(uint8_t Tag) { return Tag == 0xA0 || Tag == 0xA1 || Tag == 0xA3 || Tag == 0xA5 || Tag == 0xA6; }

// Masks out the reportable bit, so 0x07 and 0x03 both give AuthPriv.
std::optional<TV3Flags> LevelOf(uint8_t MsgFlags) {
  switch (MsgFlags & 0x03) {
    case 0:
      return TV3Flags::NoAuthNoPriv;
    case 1:
      return TV3Flags::AuthNoPriv;
    case 3:
      return TV3Flags::AuthPriv;
  }
  return std::nullopt;  // privacy without authentication
}

// The reportable bit stays clear, so a reply does not ask for a Report in turn.
char FlagsOf(TV3Flags Level) {
  return Level == TV3Flags::AuthPriv ? '\x03' : Level == TV3Flags::AuthNoPriv ? '\x01' : '\x00';
}

// A PDU of Tag with the request-id item given, error-status and error-index 0, and the bindings.
std::string Pdu(uint8_t Tag, std::string_view RequestIdItem, std::string_view BindingsItem) {
  std::string content(RequestIdItem);
  content += BerIntegerItem(0);
  content += BerIntegerItem(0);
  content += BindingsItem;
  return BerItem(Tag, content);
}

std::string ScopedPdu(std::string_view ContextEngineId, std::string_view ContextName, const std::string& Pdu) {
  return BerItem(BerSequence, BerItem(BerOctetString, ContextEngineId) + BerItem(BerOctetString, ContextName) + Pdu);
}

// The scoped PDU of an SNMPv3 message: the plaintext one, or the encrypted one decrypted by the
// record that decoded the message, into Plain, which the frame's views then see.
std::optional<TScopedPduFrame> PlainScopedPdu(const TMessageFrame& Frame, TSNMPRec& Record, const TUsmUser& User,
                                              std::string& Plain) {
  // The decryption below depends on the Flags, engine id, boots, time and salt that the record
  // kept from its last decoding, so the record must not decode another message in between.
  if (Frame.ScopedPdu) return Frame.ScopedPdu;
  std::optional<std::string> decrypted = Record.DecryptScopedPdu(std::string(Frame.EncryptedPdu), &User);
  if (!decrypted) return std::nullopt;
  // The plaintext moves into the caller's string before it is read as a frame: the frame's views
  // point into Plain, which has to outlive them.
  Plain = std::move(*decrypted);
  return ReadScopedPduFrame(Plain);
}

// An SNMPv3 message from Engine at Level, as User (null at noAuthNoPriv) named UserName, with
// msgID MsgId and the scoped PDU: encrypted at authPriv, then authenticated with the user's key
// localised to Engine's id.
std::optional<std::string> V3Message(int32_t MsgId, TV3Flags Level, const TUsmUser* User, std::string_view UserName,
                                     const std::string& Scoped, TLocalEngine& Engine) {
  // Boots and time are read once, so the values used for encryption are the ones written in the
  // header, from which the receiver rebuilds the initialisation vector.
  const int32_t boots = Engine.Boots();
  const int32_t time = Engine.Time();
  std::string salt, data;
  // Above noAuthNoPriv, User is dereferenced without a check: callers must pass a user for those
  // levels.
  if (Level == TV3Flags::AuthPriv) {
    if (!User->Priv) return std::nullopt;
    const TV3Priv mode = *User->Priv;
    const TSecretBytes key =
        PrivacyKey(SharedKeyCache(), TKeyRole::Listed, User->Auth, mode, User->PrivPassword, Engine.Id());
    if (key.empty()) return std::nullopt;
    salt = NextSalt(mode, boots, Engine.SaltCounter());
    data = BerItem(BerOctetString, EncryptScopedPdu(mode, key, boots, time, salt, Scoped));
  } else {
    data = Scoped;
  }
  // At noAuthNoPriv the length is 0, which leaves an empty authentication item and skips the
  // signing step. For MD5 and SHA-1 it is 12.
  const size_t codeLength = Level == TV3Flags::NoAuthNoPriv ? 0 : UsmCodeLength(User->Auth);
  const std::string version = BerIntegerItem(3);
  const std::string global = BerItem(BerSequence, BerIntegerItem(MsgId) + BerIntegerItem(LocalMaxMessageSize) +
                                                      BerItem(BerOctetString, std::string(1, FlagsOf(Level))) +
                                                      BerIntegerItem(UserSecurityModel));
  const std::string beforeCode = BerItem(BerOctetString, Engine.Id()) + BerIntegerItem(boots) + BerIntegerItem(time) +
                                 BerItem(BerOctetString, UserName);
  // The code's place is filled with zeros because the HMAC is computed over the whole message in
  // that state; VerifyAuthentication zeroes the same octets before it compares.
  const std::string usm =
      beforeCode + BerItem(BerOctetString, std::string(codeLength, '\0')) + BerItem(BerOctetString, salt);
  const std::string usmItem = BerItem(BerSequence, usm);
  const std::string content = version + global + BerItem(BerOctetString, usmItem) + data;
  std::string message = BerItem(BerSequence, content);
  if (codeLength > 0) {
    // The code goes where the zeros are: past the headers around it and the parameters before it.
    const size_t codeAt = BerHeaderLength(content.size()) + version.size() + global.size() +
                          BerHeaderLength(usmItem.size()) + BerHeaderLength(usm.size()) + beforeCode.size() +
                          BerHeaderLength(codeLength);
    const TSecretBytes key = SharedKeyCache().Key(TKeyRole::Listed, User->Auth, User->AuthPassword, Engine.Id());
    if (key.empty()) return std::nullopt;
    // The HMAC argument is evaluated before replace changes the message, so it sees the zeros.
    // Only its first codeLength octets are used, and as many are replaced, so no enclosing length
    // changes.
    message.replace(codeAt, codeLength, UsmHmac(User->Auth, key, message), 0, codeLength);
  }
  return message;
}

}  // namespace

std::optional<std::string> InformResponse(std::string_view Datagram, TSNMPRec& Record, TLocalEngine& Engine) {
  const std::optional<TMessageFrame> frame = ReadMessageFrame(Datagram);
  if (!frame) return std::nullopt;
  std::optional<std::string> response;
  // The version number on the wire is 1 for SNMPv2c. Versions other than 1 and 3 leave response
  // empty and end at the last check.
  if (frame->Version == 1) {
    const std::optional<TPduFrame>& pdu = frame->Pdu;
    if (!pdu || pdu->Tag != InformRequestPdu) return std::nullopt;
    response = BerItem(BerSequence, BerIntegerItem(1) + BerItem(BerOctetString, frame->Community) +
                                        Pdu(ResponsePdu, pdu->RequestIdItem, pdu->BindingsItem));
  } else if (frame->Version == 3) {
    // The reply is keyed to this engine's id, so an inform that names another engine gets none.
    // The user comes from the table, so a record without one gets none either.
    if (frame->SecurityModel != UserSecurityModel || frame->EngineId != Engine.Id() || !Record.Users)
      return std::nullopt;
    const TUsmUser* user = Record.Users->Find(frame->UserName);
    const std::optional<TV3Flags> level = LevelOf(frame->MsgFlags);
    if (!user || !level) return std::nullopt;
    // Declared outside the helper because scoped may view it until the reply is built.
    std::string plain;
    const std::optional<TScopedPduFrame> scoped = PlainScopedPdu(*frame, Record, *user, plain);
    if (!scoped || !scoped->Pdu || scoped->Pdu->Tag != InformRequestPdu) return std::nullopt;
    const std::string pdu = Pdu(ResponsePdu, scoped->Pdu->RequestIdItem, scoped->Pdu->BindingsItem);
    response = V3Message(frame->MsgId, *level, user, frame->UserName,
                         ScopedPdu(scoped->ContextEngineId, scoped->ContextName, pdu), Engine);
  }
  // The SNMPv3 header is encoded afresh, with this engine's boots and time and
  // LocalMaxMessageSize, so a reply can outgrow its inform. It is then dropped, not shortened.
  if (!response || response->size() > Datagram.size()) return std::nullopt;
  return response;
}

std::optional<std::string> UsmReport(std::string_view Datagram, TSNMPRec& Record, TUsmOutcome Why, uint64_t Count,
                                     TLocalEngine& Engine) {
  // usmStatsNotInTimeWindows.0 and usmStatsUnknownEngineIDs.0 (RFC 3414 5).
  const char* counter = Why == TUsmOutcome::UnknownEngineId   ? "1.3.6.1.6.3.15.1.1.4.0"
                        : Why == TUsmOutcome::NotInTimeWindow ? "1.3.6.1.6.3.15.1.1.2.0"
                                                              : nullptr;
  if (!counter) return std::nullopt;
  const std::optional<TMessageFrame> frame = ReadMessageFrame(Datagram);
  // The user name is echoed in the Report, so its length is bounded before anything is built.
  if (!frame || frame->Version != 3 || frame->SecurityModel != UserSecurityModel ||
      (frame->MsgFlags & ReportableFlag) == 0 || frame->UserName.size() > MaxUserNameLength)
    return std::nullopt;
  // Discovery is unauthenticated: only a plaintext request is read. A request outside the time
  // window has passed the user's checks, and the Report is authenticated as that user.
  TV3Flags level = TV3Flags::NoAuthNoPriv;
  const TUsmUser* user = nullptr;
  std::string plain;
  // Empty when the request is encrypted; for discovery it stays so, and the check further down
  // then ends without a Report.
  std::optional<TScopedPduFrame> scoped = frame->ScopedPdu;
  if (Why == TUsmOutcome::NotInTimeWindow) {
    user = Record.Users ? Record.Users->Find(frame->UserName) : nullptr;
    // Without an authentication password there is no key to sign the Report with.
    if (!user || user->AuthPassword.empty()) return std::nullopt;
    level = TV3Flags::AuthNoPriv;
    scoped = PlainScopedPdu(*frame, Record, *user, plain);
  }
  // Responses, traps and Reports stop here, so a Report never answers another Report.
  if (!scoped || !scoped->Pdu || !IsConfirmedClass(scoped->Pdu->Tag)) return std::nullopt;
  // The outer SEQUENCE is the binding list, the inner one its single binding. Count is cut to 32
  // bits and so wraps as a Counter32 does: 4294967301 is sent as 5.
  const std::string binding = BerItem(
      BerSequence,
      BerItem(BerSequence, *BerObjectIdItem(counter) + BerUnsignedItem(BerCounter32, static_cast<uint32_t>(Count))));
  const std::string pdu = Pdu(ReportPdu, BerIntegerItem(scoped->Pdu->RequestId), binding);
  // The context is this engine's own id with an empty name, not the context of the request.
  std::optional<std::string> report =
      V3Message(frame->MsgId, level, user, frame->UserName, ScopedPdu(Engine.Id(), "", pdu), Engine);
  if (!report || report->size() > MaxReportSize) return std::nullopt;
  return report;
}
