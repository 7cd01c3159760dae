#include "app/core/trapreceiver.h"

#include <optional>

#include "snmp/traplistener.h"

TReceiveOutcome TTrapReceiver::Ignore(TIgnoreReason Reason, std::string Detail) {
  FIgnoredReason = Reason;
  FIgnoredDetail = std::move(Detail);
  return TReceiveOutcome::Ignored;
}

bool TRecordTrapReceiver::MapNotification() {
  FMapped = FNotification.Map(FRecord->BindingList);
  return FMapped;
}

int32_t TRecordTrapReceiver::Version() const { return FRecord->Version; }
const std::string& TRecordTrapReceiver::OldTrapEnterprise() const {
  return FMapped ? FNotification.Enterprise() : FRecord->OldTrapEnterprise;
}
const std::string& TRecordTrapReceiver::OldTrapHost() const {
  if (!FMapped) return FRecord->OldTrapHost;
  return FNotification.AgentAddress().empty() ? HostIP() : FNotification.AgentAddress();
}
int32_t TRecordTrapReceiver::OldTrapGen() const { return FMapped ? FNotification.Generic() : FRecord->OldTrapGen; }
int32_t TRecordTrapReceiver::OldTrapSpec() const { return FMapped ? FNotification.Specific() : FRecord->OldTrapSpec; }
int32_t TRecordTrapReceiver::OldTrapTimeTicks() const {
  return FMapped ? FNotification.TimeTicks() : FRecord->OldTrapTimeTicks;
}
size_t TRecordTrapReceiver::BindingCount() const {
  return FMapped ? FNotification.Bindings().size() : FRecord->BindingList.size();
}
std::string_view TRecordTrapReceiver::BindingObjectId(size_t Index) const {
  return FRecord->BindingList[FMapped ? FNotification.Bindings()[Index] : Index].ObjectId;
}
std::string_view TRecordTrapReceiver::BindingValueText(size_t Index) const {
  return FRecord->BindingList[FMapped ? FNotification.Bindings()[Index] : Index].ValueText;
}
int32_t TRecordTrapReceiver::BindingValueTag(size_t Index) const {
  return FRecord->BindingList[FMapped ? FNotification.Bindings()[Index] : Index].ValueTag;
}

namespace {

constexpr int32_t TrapPdu = 0xA4;
constexpr int32_t InformRequestPdu = 0xA6;
constexpr int32_t SnmpV2TrapPdu = 0xA7;

const char* VersionName(int32_t Version) {
  switch (Version) {
    case 0:
      return "SNMPv1";
    case 1:
      return "SNMPv2c";
    case 3:
      return "SNMPv3";
  }
  return "SNMP";
}

// What an SNMP PDU that is not shown was, for the line that tells of it; IsSnmpPdu holds.
const char* PduName(int32_t PduType) {
  static constexpr const char* Names[] = {"GetRequest",     "GetNextRequest", "Response",    "SetRequest", "Trap",
                                          "GetBulkRequest", "InformRequest",  "SNMPv2-Trap", "Report"};
  return Names[PduType - 0xA0];
}

}  // namespace

TSnmpTrapReceiver::TSnmpTrapReceiver(TTrapListener& Snmp, TAcceptedVersions Accepted)
    : TSnmpTrapReceiver(std::vector<TTrapListener*>{&Snmp}, Accepted) {}

TSnmpTrapReceiver::TSnmpTrapReceiver(std::vector<TTrapListener*> Listeners, TAcceptedVersions Accepted)
    : TRecordTrapReceiver(Listeners.front()->Reply()), FListeners(std::move(Listeners)), FAccepted(Accepted) {}

TReceiveOutcome TSnmpTrapReceiver::ReceiveTrap() {
  // First what is already waiting, the listener after the last one to deliver first; only when
  // no listener holds anything, each waits its time in turn. Waiting on an idle listener while
  // another has datagrams queued would cost every datagram of a storm that wait.
  for (const bool wait : {false, true}) {
    for (size_t tried = 0; tried < FListeners.size(); ++tried) {
      const size_t index = (FCurrent + 1 + tried) % FListeners.size();
      if (const std::optional<TReceiveOutcome> outcome = TakeFrom(index, wait)) return *outcome;
    }
  }
  return TReceiveOutcome::NothingWaiting;
}

std::optional<TReceiveOutcome> TSnmpTrapReceiver::TakeFrom(size_t Index, bool Wait) {
  TTrapListener& listener = *FListeners[Index];
  const bool decoded = listener.ReceiveTrap(Wait ? listener.Timeout : 0);
  // A datagram was taken from the socket when the receive succeeded (whether or not it decoded),
  // or when it was empty or too long (the socket consumes those); a time-out or any other socket
  // failure means nothing is waiting here.
  const int error = listener.Sock().LastError();
  if (!decoded && error != 0 && error != WSAECONNRESET && error != WSAEMSGSIZE) return std::nullopt;
  FCurrent = Index;
  SetRecord(listener.Reply());
  if (error == WSAECONNRESET) return Ignore(TIgnoreReason::Undecodable, "empty datagram");
  if (error == WSAEMSGSIZE) return Ignore(TIgnoreReason::Undecodable, "datagram too long");
  if (!decoded) {
    const TDecodeFailure failure = listener.Reply().Failure;
    if (failure == TDecodeFailure::Malformed) return Ignore(TIgnoreReason::Undecodable, "");
    return Ignore(TIgnoreReason::SecurityCheck, DecodeFailureText(failure));
  }
  return Classify();
}

// A Trap-PDU is shown as it is, a notification as the trap it stands for, each when its version
// is accepted.
TReceiveOutcome TSnmpTrapReceiver::Classify() {
  const TSNMPRec& record = FListeners[FCurrent]->Reply();
  const int32_t pdu = record.PDUType;
  // The decoder takes any item where the PDU goes; one of no SNMP PDU's tag is junk that happened
  // to parse, not a message of a version left out.
  if (!IsSnmpPdu(pdu)) return Ignore(TIgnoreReason::Undecodable, NotDecodedReason(record, true));
  if (pdu == TrapPdu) {
    // Whatever the message's version field: a Trap-PDU has only ever been shown as a trap.
    return FAccepted.V1 ? TReceiveOutcome::Received
                        : Ignore(TIgnoreReason::NotAccepted, std::string(VersionName(record.Version)) + " trap");
  }
  const bool notification = pdu == SnmpV2TrapPdu || pdu == InformRequestPdu;
  const bool accepted = (record.Version == 1 && FAccepted.V2c) || (record.Version == 3 && FAccepted.V3);
  const std::string what = std::string(VersionName(record.Version)) + " " + PduName(pdu);
  if (!notification || !accepted) return Ignore(TIgnoreReason::NotAccepted, what);
  if (!MapNotification()) return Ignore(TIgnoreReason::Undecodable, what + " without snmpTrapOID.0");
  return TReceiveOutcome::Received;
}

const std::string& TSnmpTrapReceiver::HostIP() const { return FListeners[FCurrent]->HostIP(); }
size_t TSnmpTrapReceiver::DatagramSize() const { return FListeners[FCurrent]->Buffer.size(); }
