// Trap receivers on free loopback ports, for tests that send them real datagrams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "snmp/traplistener.h"
#include "support/eventwait.h"
#include "support/loopback_sender.h"
#include "support/trap_builder.h"
#include "tests/snmp/bound_receiver.h"

using trap_builder::V1Trap;

inline constexpr const char* kVelmora = "1.3.6.1.4.1.8743.1.3";

class Receiver : public TBoundReceiverTest {
 protected:
  // One receive that must find nothing; a short wait suffices once the queue is known to be empty.
  bool ReceiveWithNothingExpected() { return ReceiveTrap(1); }

  void ExpectReset(const TSNMPRec& r) {
    EXPECT_EQ(r.Version, 0);
    EXPECT_EQ(r.PDUType, 0);
    EXPECT_EQ(r.Community, "public");
    EXPECT_TRUE(r.BindingList.empty());
    EXPECT_EQ(r.OldTrapEnterprise, "");
    EXPECT_EQ(r.OldTrapHost, "");
    EXPECT_EQ(r.OldTrapSpec, 0);
  }

  TLoopbackSender FSender;
};

// A receiver on a free loopback port whose socket takes the sizes given before its first bind.
class DrainedReceiver : public testing::Test {
 protected:
  // Binds; with Drain, the first receive also starts the thread that drains the socket.
  void Open(bool Drain) {
    if (Drain)
      ASSERT_EQ(FSnmp.Receive(0), TListenResult::NothingWaiting);
    else
      FSnmp.Socket().Bind(FSnmp.Address(), FSnmp.Port());
    ASSERT_TRUE(FSnmp.Socket().IsBound());
    FPort = FSnmp.Socket().LocalPort();
  }

  // Sends traps First .. First + Count - 1, the number as specific code.
  void SendTraps(int32_t First, int32_t Count) {
    for (int32_t i = First; i < First + Count; ++i)
      ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, i, {{"1.3.6.1.4.1.8743.1.1.1.0", "burst"}})));
  }

  // One receive, waiting up to WaitMs: whether a datagram arrived and decoded.
  bool ReceiveTrap(int32_t WaitMs = kEventWaitMs) { return FSnmp.Receive(WaitMs) == TListenResult::Decoded; }

  // Receives every datagram the socket has taken; their specific codes, in order.
  std::vector<int32_t> ReceiveTaken() {
    std::vector<int32_t> codes;
    while (FSnmp.Socket().QueuedCount() > 0) {
      if (FSnmp.Receive(0) == TListenResult::Decoded) codes.push_back(FSnmp.Reply().OldTrapSpec);
    }
    return codes;
  }

  // Waits until every one of Sent datagrams is either waiting in the process or counted lost.
  bool AllAccountedFor(size_t Sent) {
    return WaitUntil([&] { return FSnmp.Socket().QueuedCount() + FSnmp.Socket().Loss().Total() == Sent; });
  }

  TTrapListener FSnmp{"127.0.0.1", 0};
  TLoopbackSender FSender;
  uint16_t FPort = 0;
};
