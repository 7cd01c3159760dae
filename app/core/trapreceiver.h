// What the polling cycle needs of the trap receiver, and its adapter over the program's listeners.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/answerlimits.h"
#include "app/core/ignoredcounts.h"
#include "app/core/notificationtrap.h"
#include "app/core/repeatedinforms.h"
#include "snmp/usmengine.h"
#include "snmp/v3modes.h"

class TSNMPMib;
class TSNMPRec;
class TTrap;
class TTrapListener;

// Outcome of one receive. Only NothingWaiting ends a receive loop: a datagram that is ignored is
// gone from the socket, and the datagrams behind it are still worth taking at once.
enum class TReceiveOutcome { Received, Ignored, NothingWaiting };

// The notification versions shown; the others are ignored as not accepted.
struct TAcceptedVersions {
  bool V1 = true;    // Trap-PDUs
  bool V2c = false;  // SNMPv2-Trap and InformRequest PDUs in SNMPv2c messages
  bool V3 = false;   // the same in SNMPv3 messages
};

// The receiver as the cycle sees it: one datagram per ReceiveTrap. After Received, the trap's
// version-1 fields and bindings (a notification's mapped to the trap it stands for) and the
// sender's address, valid until the next call; after Ignored, why.
class TTrapReceiver {
 public:
  virtual ~TTrapReceiver() = default;
  virtual TReceiveOutcome ReceiveTrap() = 0;
  // The message's version field: 0 SNMPv1, 1 SNMPv2c, 3 SNMPv3.
  virtual int32_t Version() const = 0;
  // The PDU's identifier octet: 0xA4 Trap, 0xA6 InformRequest, 0xA7 SNMPv2-Trap.
  virtual int32_t PduType() const = 0;
  // SNMPv3: the user the message names and its security level.
  virtual const std::string& SecurityName() const = 0;
  virtual TV3Flags SecurityLevel() const = 0;
  virtual const std::string& OldTrapEnterprise() const = 0;
  virtual const std::string& OldTrapHost() const = 0;
  // The generic-trap code (0 coldStart .. 5 egpNeighborLoss, 6 enterpriseSpecific).
  virtual int32_t OldTrapGen() const = 0;
  virtual int32_t OldTrapSpec() const = 0;
  virtual int32_t OldTrapTimeTicks() const = 0;
  virtual size_t BindingCount() const = 0;
  virtual const TSNMPMib& Binding(size_t Index) const = 0;
  // The address the datagram came from, and its size in octets.
  virtual const std::string& HostIP() const = 0;
  virtual size_t DatagramSize() const = 0;
  // After Ignored: the reason, and what the datagram was or what failed ("wrong digest", "SNMPv2c
  // notification"); the receiver cannot tell a trap's enterprise from here, the cycle does.
  TIgnoreReason IgnoredReason() const { return FIgnoredReason; }
  const std::string& IgnoredDetail() const { return FIgnoredDetail; }

  // After Received: the trap into Trap, whose storage is reused, with the bindings its entry can
  // show (bindingbudget.h); its time and names are the cycle's to set.
  void CopyTrap(TTrap& Trap) const;

 protected:
  TReceiveOutcome Ignore(TIgnoreReason Reason, std::string Detail);

 private:
  TIgnoreReason FIgnoredReason = TIgnoreReason::Undecodable;
  std::string FIgnoredDetail;
};

// The trap of a decoded record: its Trap-PDU fields, or those of the version-1 trap its
// notification stands for once MapNotification has said so. Receiving and the sender are the
// subclass's.
class TRecordTrapReceiver : public TTrapReceiver {
 public:
  explicit TRecordTrapReceiver(const TSNMPRec& Record) : FRecord(&Record) {}
  int32_t Version() const override;
  int32_t PduType() const override;
  const std::string& SecurityName() const override;
  TV3Flags SecurityLevel() const override;
  const std::string& OldTrapEnterprise() const override;
  const std::string& OldTrapHost() const override;
  int32_t OldTrapGen() const override;
  int32_t OldTrapSpec() const override;
  int32_t OldTrapTimeTicks() const override;
  size_t BindingCount() const override;
  const TSNMPMib& Binding(size_t Index) const override;

 protected:
  void SetRecord(const TSNMPRec& Record) {
    FRecord = &Record;
    FMapped = false;
  }
  // Takes the record's notification as the trap it stands for, its agent the sender unless it
  // names one; false when it has no snmpTrapOID.0.
  bool MapNotification();

 private:
  const TSNMPRec* FRecord;
  bool FMapped = false;  // the record holds a notification, shown as FNotification
  TNotificationTrap FNotification;
};

// The answers sent, and those the limits held back (answerlimits.h).
struct TAnswerCounts {
  uint64_t Responses = 0;  // to InformRequests
  uint64_t Reports = 0;    // of the SNMPv3 engine: discovery and time window
  uint64_t HeldBack = 0;   // made or asked for, and not sent: over a limit, or refused by the system
};

// How the receiver answers: its SNMPv3 engine, and whether it answers at all.
struct TAnswering {
  std::string EngineId;  // the engine's snmpEngineID; empty: a new one (localengine.h's NewEngineId)
  int32_t EngineBoots = 1;
  bool AnswerInforms = true;  // answer accepted InformRequests, and send the engine's Reports
};

// The receiver over the program's listeners (owned by the polling, not here): each receive takes
// the next datagram of the listeners in turn, so that none is starved by a storm on another, waits
// (each listener WaitMs) only when none holds anything, and tells a shown trap from an ignored
// datagram by the versions accepted and its SNMPv3 engine's checks (usmengine.h). With
// AnswerInforms, an InformRequest it accepts is answered from the listener it came to, and, while
// SNMPv3 is accepted, the engine's discovery and time-window Reports are sent, each within
// TAnswerLimits; an inform sent again is answered again but ignored as repeated
// (repeatedinforms.h).
class TSnmpTrapReceiver : public TRecordTrapReceiver {
 public:
  explicit TSnmpTrapReceiver(TTrapListener& Listener, TAcceptedVersions Accepted = {}, TAnswering Answering = {});
  TSnmpTrapReceiver(std::vector<TTrapListener*> Listeners, TAcceptedVersions Accepted, TAnswering Answering = {});
  TReceiveOutcome ReceiveTrap() override;
  const std::string& HostIP() const override;
  size_t DatagramSize() const override;

  const TUsmEngine& Engine() const { return FEngine; }
  const TAnswerCounts& Answers() const { return FAnswers; }

  // How long each listener is waited on when none holds anything: a millisecond, as the cycle
  // calls again until nothing is waiting.
  int32_t WaitMs = 1;

 private:
  // The next datagram of one listener, waiting its time for one when Wait; none when nothing came.
  std::optional<TReceiveOutcome> TakeFrom(size_t Index, bool Wait);
  // An SNMPv3 message through the engine's checks, a Report sent where one is due; none when it
  // passed them.
  std::optional<TReceiveOutcome> CheckV3(bool Decoded);
  TReceiveOutcome Classify();
  // Sends what Make makes to the sender of the current datagram, when the limits let it go.
  template <typename TMake>
  void Answer(bool Report, TMake Make);

  std::vector<TTrapListener*> FListeners;
  TAcceptedVersions FAccepted;
  bool FAnswerInforms;
  size_t FCurrent = 0;  // the listener of the last datagram
  TUsmEngine FEngine;
  TAnswerLimits FLimits;
  TRepeatedInforms FRepeated;
  TAnswerCounts FAnswers;
};
