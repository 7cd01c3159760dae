#include "app/trapreceiver.h"

#include "snmp/snmpsend.h"

TReceiveOutcome TSnmpTrapReceiver::ReceiveTrap() {
  if (FSnmp.ReceiveTrap()) return TReceiveOutcome::Received;
  // A datagram was taken from the socket when the receive succeeded (it did not decode), or when
  // it was empty or too long (the socket consumes those); a time-out or any other socket failure
  // means nothing is waiting.
  const int error = FSnmp.Sock().LastError();
  const bool taken = error == 0 || error == WSAECONNRESET || error == WSAEMSGSIZE;
  return taken ? TReceiveOutcome::Undecodable : TReceiveOutcome::NothingWaiting;
}

const std::string& TSnmpTrapReceiver::OldTrapEnterprise() const { return FSnmp.Reply().OldTrapEnterprise; }
const std::string& TSnmpTrapReceiver::OldTrapHost() const { return FSnmp.Reply().OldTrapHost; }
int32_t TSnmpTrapReceiver::OldTrapSpec() const { return FSnmp.Reply().OldTrapSpec; }
int32_t TSnmpTrapReceiver::OldTrapTimeTicks() const { return FSnmp.Reply().OldTrapTimeTicks; }
size_t TSnmpTrapReceiver::BindingCount() const { return FSnmp.Reply().BindingList.size(); }
const std::string& TSnmpTrapReceiver::BindingObjectId(size_t Index) const {
  return FSnmp.Reply().BindingList[Index].ObjectId;
}
const std::string& TSnmpTrapReceiver::BindingValueText(size_t Index) const {
  return FSnmp.Reply().BindingList[Index].ValueText;
}
int32_t TSnmpTrapReceiver::BindingValueTag(size_t Index) const { return FSnmp.Reply().BindingList[Index].ValueTag; }
const std::string& TSnmpTrapReceiver::HostIP() const { return FSnmp.HostIP(); }
