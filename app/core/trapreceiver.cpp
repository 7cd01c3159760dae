#include "app/core/trapreceiver.h"

#include "snmp/snmpsend.h"

int32_t TRecordTrapReceiver::Version() const { return FRecord.Version; }
const std::string& TRecordTrapReceiver::OldTrapEnterprise() const { return FRecord.OldTrapEnterprise; }
const std::string& TRecordTrapReceiver::OldTrapHost() const { return FRecord.OldTrapHost; }
int32_t TRecordTrapReceiver::OldTrapGen() const { return FRecord.OldTrapGen; }
int32_t TRecordTrapReceiver::OldTrapSpec() const { return FRecord.OldTrapSpec; }
int32_t TRecordTrapReceiver::OldTrapTimeTicks() const { return FRecord.OldTrapTimeTicks; }
size_t TRecordTrapReceiver::BindingCount() const { return FRecord.BindingList.size(); }
std::string_view TRecordTrapReceiver::BindingObjectId(size_t Index) const {
  return FRecord.BindingList[Index].ObjectId;
}
std::string_view TRecordTrapReceiver::BindingValueText(size_t Index) const {
  return FRecord.BindingList[Index].ValueText;
}
int32_t TRecordTrapReceiver::BindingValueTag(size_t Index) const { return FRecord.BindingList[Index].ValueTag; }

TSnmpTrapReceiver::TSnmpTrapReceiver(TSNMPSend& Snmp) : TRecordTrapReceiver(Snmp.Reply()), FSnmp(Snmp) {}

TReceiveOutcome TSnmpTrapReceiver::ReceiveTrap() {
  if (FSnmp.ReceiveTrap()) return TReceiveOutcome::Received;
  // A datagram was taken from the socket when the receive succeeded (it did not decode), or when
  // it was empty or too long (the socket consumes those); a time-out or any other socket failure
  // means nothing is waiting.
  const int error = FSnmp.Sock().LastError();
  const bool taken = error == 0 || error == WSAECONNRESET || error == WSAEMSGSIZE;
  return taken ? TReceiveOutcome::Undecodable : TReceiveOutcome::NothingWaiting;
}

const std::string& TSnmpTrapReceiver::HostIP() const { return FSnmp.HostIP(); }
size_t TSnmpTrapReceiver::DatagramSize() const { return FSnmp.Buffer.size(); }
