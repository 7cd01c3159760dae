#include "app/core/trapreceiver.h"

#include <chrono>
#include <optional>
#include <utility>

#include "app/core/bindingbudget.h"
#include "app/core/trap.h"
#include "snmp/snmpanswer.h"
#include "snmp/traplistener.h"

TReceiveOutcome TTrapReceiver::Ignore(TIgnoreReason Reason, std::string Detail) {
  FIgnoredReason = Reason;
  FIgnoredDetail = std::move(Detail);
  return TReceiveOutcome::Ignored;
}

namespace {

constexpr int32_t TrapPdu = 0xA4;
constexpr int32_t InformRequestPdu = 0xA6;
constexpr int32_t SnmpV2TrapPdu = 0xA7;

}  // namespace

void TTrapReceiver::CopyTrap(TTrap& Trap) const {
  Trap.Sender = HostIP();
  Trap.Agent = OldTrapHost();
  Trap.Version = Version();
  Trap.Pdu = PduType() == InformRequestPdu ? TPduKind::Inform
             : PduType() == SnmpV2TrapPdu  ? TPduKind::SnmpV2Trap
                                           : TPduKind::Trap;
  Trap.SecurityName = SecurityName();
  Trap.SecurityLevel = SecurityLevel();
  Trap.Enterprise = OldTrapEnterprise();
  Trap.Generic = OldTrapGen();
  Trap.Specific = OldTrapSpec();
  // TimeTicks are unsigned: a device up for more than 248 days sends a value the record holds as
  // negative.
  Trap.UpTime = static_cast<uint32_t>(OldTrapTimeTicks());
  Trap.ClearBindings();
  const TShownBindings shown = ShownBindings(*this);
  for (size_t i = 0; i < shown.Count; ++i) {
    const TSNMPMib& binding = Binding(i);
    Trap.AddBinding(binding.ObjectId, binding.ValueTag, binding.ValueOctets, binding.ValueFits);
  }
  Trap.BindingsLeft = shown.Left;
  Trap.LeftOctets = shown.LeftOctets;
}

bool TRecordTrapReceiver::MapNotification() {
  FMapped = FNotification.Map(FRecord->BindingList);
  return FMapped;
}

int32_t TRecordTrapReceiver::Version() const { return FRecord->Version; }
int32_t TRecordTrapReceiver::PduType() const { return FRecord->PDUType; }
const std::string& TRecordTrapReceiver::SecurityName() const { return FRecord->UserName; }
TV3Flags TRecordTrapReceiver::SecurityLevel() const { return FRecord->Flags; }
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
const TSNMPMib& TRecordTrapReceiver::Binding(size_t Index) const {
  return FRecord->BindingList[FMapped ? FNotification.Bindings()[Index] : Index];
}

namespace {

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

TSnmpTrapReceiver::TSnmpTrapReceiver(TTrapListener& Listener, TAcceptedVersions Accepted, TAnswering Answering)
    : TSnmpTrapReceiver(std::vector<TTrapListener*>{&Listener}, Accepted, std::move(Answering)) {}

TSnmpTrapReceiver::TSnmpTrapReceiver(std::vector<TTrapListener*> Listeners, TAcceptedVersions Accepted,
                                     TAnswering Answering)
    : TRecordTrapReceiver(Listeners.front()->Reply()),
      FListeners(std::move(Listeners)),
      FAccepted(Accepted),
      FAnswerInforms(Answering.AnswerInforms),
      FEngine(TLocalEngine(Answering.EngineId.empty() ? NewEngineId() : std::move(Answering.EngineId),
                           Answering.EngineBoots)) {}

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
  const TListenResult result = listener.Receive(Wait ? WaitMs : 0);
  if (result == TListenResult::NothingWaiting) return std::nullopt;
  FCurrent = Index;
  SetRecord(listener.Reply());
  switch (result) {
    case TListenResult::EmptyDatagram:
      return Ignore(TIgnoreReason::Undecodable, "empty datagram");
    case TListenResult::DatagramTooLong:
      return Ignore(TIgnoreReason::Undecodable, "datagram too long");
    case TListenResult::NotDecoded: {
      const TDecodeFailure failure = listener.Reply().Failure;
      if (failure == TDecodeFailure::Malformed) return Ignore(TIgnoreReason::Undecodable, "");
      if (failure == TDecodeFailure::InvalidFlags)
        return Ignore(TIgnoreReason::Undecodable, std::string("SNMPv3 ") + DecodeFailureText(failure));
      // Only the security of an SNMPv3 message fails otherwise, and the engine turns it away.
      if (const std::optional<TReceiveOutcome> turnedAway = CheckV3(false)) return *turnedAway;
      return Ignore(TIgnoreReason::SecurityCheck, DecodeFailureText(failure));
    }
    case TListenResult::Decoded:
      if (listener.Reply().Version == 3)
        if (const std::optional<TReceiveOutcome> turnedAway = CheckV3(true)) return *turnedAway;
      break;
    case TListenResult::NothingWaiting:
      break;
  }
  return Classify();
}

template <typename TMake>
void TSnmpTrapReceiver::Answer(bool Report, TMake Make) {
  if (!FAnswerInforms) return;
  TTrapListener& listener = *FListeners[FCurrent];
  const TDatagram& datagram = listener.Socket().Taken();
  // The limits come before the answer is made: a flood costs them, not the digests and ciphers.
  if (!FLimits.Allow(Report, datagram.SenderIP, std::chrono::steady_clock::now())) {
    ++FAnswers.HeldBack;
    return;
  }
  const std::optional<std::string> answer = Make();
  if (!answer) return;
  if (listener.Socket().SendTo(*answer, datagram.SenderIP, datagram.SenderPort))
    ++(Report ? FAnswers.Reports : FAnswers.Responses);
  else
    ++FAnswers.HeldBack;
}

std::optional<TReceiveOutcome> TSnmpTrapReceiver::CheckV3(bool Decoded) {
  TTrapListener& listener = *FListeners[FCurrent];
  TSNMPRec& record = listener.Reply();
  // Every failure of the decoder's but Malformed is one of the engine's outcomes.
  const TUsmOutcome outcome = FEngine.Check(record, Decoded);
  if (outcome == TUsmOutcome::Passed) return std::nullopt;
  // Only a request is owed a Report, a trap outside its engine's time window none; and none at all
  // while SNMPv3 informs would not be accepted anyway.
  if (FAccepted.V3 && record.FlagReportable &&
      (outcome == TUsmOutcome::UnknownEngineId || outcome == TUsmOutcome::NotInTimeWindow)) {
    Answer(true, [&] {
      return UsmReport(listener.Datagram(), record, outcome, FEngine.Stats().Of(outcome), FEngine.Local());
    });
  }
  return Ignore(TIgnoreReason::SecurityCheck, UsmOutcomeText(outcome));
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
  if (pdu == InformRequestPdu) {
    // Answered whatever it holds: it reached us, and its sender would otherwise send it again.
    TTrapListener& listener = *FListeners[FCurrent];
    Answer(false, [&] { return InformResponse(listener.Datagram(), listener.Reply(), FEngine.Local()); });
    const TDatagram& datagram = listener.Socket().Taken();
    if (FRepeated.Repeated(record, datagram.SenderIP, datagram.SenderPort, std::chrono::steady_clock::now()))
      return Ignore(TIgnoreReason::RepeatedInform, what + " " + std::to_string(record.ID));
  }
  if (!MapNotification()) return Ignore(TIgnoreReason::Undecodable, what + " without snmpTrapOID.0");
  return TReceiveOutcome::Received;
}

const std::string& TSnmpTrapReceiver::HostIP() const { return FListeners[FCurrent]->HostIP(); }
size_t TSnmpTrapReceiver::DatagramSize() const { return FListeners[FCurrent]->Datagram().size(); }
