// A trap receiver for tests and benchmarks that send their own datagrams over loopback. Header
// only, on top of dovrane_app, which its users link themselves: the tools that share this folder
// have no use for the trap viewer.
#pragma once

#include <cstdint>

#include "app/core/trapreceiver.h"
#include "snmp/traplistener.h"
#include "support/eventwait.h"

// The program's receiver, except that a receive waits long while datagrams the test has sent are
// still to come, and only briefly once all have been taken: under load, loopback delivery can lag
// behind the sender's return, and a late datagram must not pass for none.
class TAwaitingReceiver : public TSnmpTrapReceiver {
 public:
  explicit TAwaitingReceiver(TTrapListener& Listener) : TSnmpTrapReceiver(Listener) {}

  // The test has sent Count more datagrams to the receiver's port.
  void Expect(int Count) { FOutstanding += Count; }

  TReceiveOutcome ReceiveTrap() override {
    WaitMs = FOutstanding > 0 ? kEventWaitMs : 1;
    const TReceiveOutcome outcome = TSnmpTrapReceiver::ReceiveTrap();
    if (outcome != TReceiveOutcome::NothingWaiting && FOutstanding > 0) --FOutstanding;
    return outcome;
  }

 private:
  int FOutstanding = 0;
};
