// A trap receiver bound to a free loopback port, for tests that send it real datagrams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "snmp/traplistener.h"
#include "support/eventwait.h"

// FSnmp is bound to 127.0.0.1 on the port in FPort and waits up to kEventWaitMs per receive.
class TBoundReceiverTest : public testing::Test {
 protected:
  void SetUp() override {
    FSnmp.IPInterface = "127.0.0.1";
    FSnmp.TargetPort = "0";
    FSnmp.Timeout = 0;
    ASSERT_FALSE(FSnmp.ReceiveTrap());  // binds; nothing can be waiting yet
    ASSERT_TRUE(FSnmp.Sock().IsBound());
    FPort = FSnmp.Sock().GetLocalSinPort();
    ASSERT_NE(FPort, 0);
    FSnmp.Timeout = kEventWaitMs;
  }

  TTrapListener FSnmp;
  int FPort = 0;
};
