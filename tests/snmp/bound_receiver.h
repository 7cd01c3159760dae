// A trap listener bound to a free loopback port, for tests that send it real datagrams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "snmp/traplistener.h"
#include "support/eventwait.h"

// FSnmp is bound to 127.0.0.1 on the port in FPort.
class TBoundReceiverTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FSnmp.Receive(0), TListenResult::NothingWaiting);  // binds; nothing can be waiting yet
    ASSERT_TRUE(FSnmp.Socket().IsBound());
    FPort = FSnmp.Socket().LocalPort();
    ASSERT_NE(FPort, 0);
  }

  // One receive, waiting up to WaitMs: whether a datagram arrived and decoded.
  bool ReceiveTrap(int32_t WaitMs = kEventWaitMs) { return FSnmp.Receive(WaitMs) == TListenResult::Decoded; }

  TTrapListener FSnmp{"127.0.0.1", 0};
  uint16_t FPort = 0;
};
