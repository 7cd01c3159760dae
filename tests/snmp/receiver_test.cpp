// TSNMPSend on real loopback sockets: traps from net-snmp's snmptrap as a real peer, and the
// receiver's handling of time-outs, queues, a held port, large, foreign and empty datagrams, and a
// burst that arrives while nobody receives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "snmp/snmpsend.h"
#include "tests/common/snmptrappeer.h"
#include "tests/snmp/bound_receiver.h"
#include "tests/snmp/loopback_sender.h"
#include "tests/snmp/trap_builder.h"

namespace {

using trap_builder::V1Trap;

constexpr const char* kVelmora = "1.3.6.1.4.1.8743.1.3";

class Receiver : public TBoundReceiverTest {
 protected:
  // One receive that must find nothing; a short wait suffices once the queue is known to be empty.
  bool ReceiveWithNothingExpected() {
    FSnmp.Timeout = 1;
    const bool got = FSnmp.ReceiveTrap();
    FSnmp.Timeout = kEventWaitMs;
    return got;
  }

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

TEST(ReceiverStart, HostIPAndBufferAreEmptyBeforeTheFirstReceive) {
  TSNMPSend snmp;
  EXPECT_EQ(snmp.HostIP(), "");
  EXPECT_EQ(snmp.Buffer, "");
  EXPECT_FALSE(snmp.Sock().IsBound());
}

TEST_F(Receiver, TimeOutLeavesBufferEmptyHostUnknownAndReplyReset) {
  ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, 2, {{"1.3.6.1.4.1.8743.1.1.1.0", "x"}})));
  ASSERT_TRUE(FSnmp.ReceiveTrap());
  ASSERT_EQ(FSnmp.Reply().OldTrapSpec, 2);

  EXPECT_FALSE(ReceiveWithNothingExpected());
  EXPECT_EQ(FSnmp.Buffer, "");
  EXPECT_EQ(FSnmp.HostIP(), "0.0.0.0");
  ExpectReset(FSnmp.Reply());
}

TEST_F(Receiver, QueuedDatagramsAreReadOneAtATimeOldestFirst) {
  for (int32_t specific = 1; specific <= 3; ++specific) {
    ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, specific, {})));
  }
  for (int32_t specific = 1; specific <= 3; ++specific) {
    ASSERT_TRUE(FSnmp.ReceiveTrap()) << "trap " << specific;
    EXPECT_EQ(FSnmp.Reply().OldTrapSpec, specific);
    EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
    EXPECT_EQ(FSnmp.Sock().LastError(), 0);  // the refused re-bind never reaches the caller
  }
  EXPECT_FALSE(ReceiveWithNothingExpected());
}

TEST_F(Receiver, DatagramOf65000BytesIsReceivedWhole) {
  std::string value(65000, 'v');
  std::string trap = V1Trap(kVelmora, 7, {{"1.3.6.1.4.1.8743.1.1.1.0", value}});
  value.resize(value.size() - (trap.size() - 65000));
  trap = V1Trap(kVelmora, 7, {{"1.3.6.1.4.1.8743.1.1.1.0", value}});
  ASSERT_EQ(trap.size(), 65000u);

  ASSERT_TRUE(FSender.Send(FPort, trap));
  ASSERT_TRUE(FSnmp.ReceiveTrap());
  EXPECT_EQ(FSnmp.Buffer.size(), 65000u);
  EXPECT_TRUE(FSnmp.Buffer == trap);
  ASSERT_EQ(FSnmp.Reply().BindingList.size(), 1u);
  EXPECT_TRUE(FSnmp.Reply().BindingList[0].ValueText == value);
}

TEST_F(Receiver, DatagramThatIsNotSnmpGivesFalseWithBufferAndSender) {
  const std::string junk("\x01\x02 not an SNMP message", 22);
  ASSERT_TRUE(FSender.Send(FPort, junk));
  EXPECT_FALSE(FSnmp.ReceiveTrap());
  EXPECT_EQ(FSnmp.Buffer, junk);
  EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
}

TEST_F(Receiver, EmptyDatagramGivesFalseAndDoesNotHoldBackTheTrapBehindIt) {
  ASSERT_TRUE(FSender.Send(FPort, ""));
  ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, 4, {})));
  EXPECT_FALSE(FSnmp.ReceiveTrap());
  EXPECT_EQ(FSnmp.Buffer, "");
  EXPECT_EQ(FSnmp.HostIP(), "0.0.0.0");
  ASSERT_TRUE(FSnmp.ReceiveTrap());
  EXPECT_EQ(FSnmp.Reply().OldTrapSpec, 4);
}

TEST(ReceiverPort, HeldByAnotherSocketThenReleasedReceptionBeginsByItself) {
  auto holder = std::make_unique<TUdpSocket>();
  holder->Bind("127.0.0.1", "0");
  const int port = holder->GetLocalSinPort();
  ASSERT_NE(port, 0);

  TSNMPSend snmp;
  snmp.IPInterface = "127.0.0.1";
  snmp.TargetPort = std::to_string(port);
  snmp.Timeout = 1;
  bool got = true;
  EXPECT_NO_THROW(got = snmp.ReceiveTrap());
  EXPECT_FALSE(got);
  EXPECT_FALSE(snmp.Sock().IsBound());
  EXPECT_EQ(snmp.Sock().LastBindError(), WSAEADDRINUSE);

  // While held, traffic for the port goes to the holder.
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(port, V1Trap(kVelmora, 1, {})));
  EXPECT_EQ(holder->RecvPacket(kEventWaitMs), V1Trap(kVelmora, 1, {}));
  EXPECT_FALSE(snmp.ReceiveTrap());

  holder.reset();
  EXPECT_FALSE(snmp.ReceiveTrap());  // binds now; nothing sent yet
  EXPECT_TRUE(snmp.Sock().IsBound());
  EXPECT_EQ(snmp.Sock().LastBindError(), 0);

  ASSERT_TRUE(sender.Send(port, V1Trap(kVelmora, 2, {})));
  snmp.Timeout = kEventWaitMs;
  ASSERT_TRUE(snmp.ReceiveTrap());
  EXPECT_EQ(snmp.Reply().OldTrapSpec, 2);
}

// The system caps an unprivileged request for a receive buffer at net.core.rmem_max.
bool LargeReceiveBufferAvailable() {
  if (geteuid() == 0) return true;
  std::ifstream maxFile("/proc/sys/net/core/rmem_max");
  long rmemMax = 0;
  maxFile >> rmemMax;
  return rmemMax >= TSocketBase::RecvBufferSize;
}

TEST_F(Receiver, BurstOf10000TrapsSentWhileNobodyReceivesIsAllKept) {
  if (!LargeReceiveBufferAvailable()) GTEST_SKIP() << "net.core.rmem_max is below the buffer the socket asks for";
  constexpr int32_t kBurst = 10000;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int32_t i = 0; i < kBurst; ++i) {
    ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, i, {{"1.3.6.1.4.1.8743.1.1.1.0", "burst"}})));
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "sending took too long";
  }
  int32_t received = 0;
  while (received < kBurst && FSnmp.ReceiveTrap()) {
    ASSERT_EQ(FSnmp.Reply().OldTrapSpec, received);
    ++received;
  }
  EXPECT_EQ(received, kBurst);
}

// net-snmp's snmptrap as a real peer.
class SnmptrapPeer : public Receiver {
 protected:
  void SetUp() override {
    if (!TSnmptrapPeer::Available()) GTEST_SKIP() << "snmptrap not installed";
    Receiver::SetUp();
  }

  // Runs snmptrap with these options against the receiver's port, sending the trap that the
  // remaining arguments describe, and waits for it to end.
  void Send(const std::vector<std::string>& options, const std::vector<std::string>& trap) {
    ASSERT_EQ(FPeer.SendWith(FPort, options, trap), "");
  }

  TSnmptrapPeer FPeer;
};

struct ExpectedBinding {
  std::string oid;
  std::string text;
  int32_t tag;
};

void ExpectBindings(const TSNMPRec& r, const std::vector<ExpectedBinding>& expected) {
  ASSERT_EQ(r.BindingList.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.BindingList[i].ObjectId, expected[i].oid) << "binding " << i;
    EXPECT_EQ(r.BindingList[i].ValueText, expected[i].text) << "binding " << i;
    EXPECT_EQ(r.BindingList[i].ValueTag, expected[i].tag) << "binding " << i;
  }
}

TEST_F(SnmptrapPeer, Version1TrapDecodesEveryField) {
  Send({"-v1", "-c", "public"}, {kVelmora, "10.0.0.5", "6", "2", "12345",  //
                                  "1.3.6.1.4.1.8743.1.1.1.0", "s", "Mains lost",   //
                                  "1.3.6.1.4.1.8743.1.1.2.0", "i", "-5",           //
                                  "1.3.6.1.4.1.8743.1.1.3.0", "a", "192.168.1.7",  //
                                  "1.3.6.1.4.1.8743.1.1.4.0", "o", "1.3.6.1.2.1.1",
                                  "1.3.6.1.4.1.8743.1.1.5.0", "t", "4242",  //
                                  "1.3.6.1.4.1.8743.1.1.6.0", "c", "4000000000"});
  ASSERT_TRUE(FSnmp.ReceiveTrap());
  EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
  const TSNMPRec& r = FSnmp.Reply();
  EXPECT_EQ(r.Version, 0);
  EXPECT_EQ(r.Community, "public");
  EXPECT_EQ(r.PDUType, 0xA4);
  EXPECT_EQ(r.OldTrapEnterprise, kVelmora);
  EXPECT_EQ(r.OldTrapHost, "10.0.0.5");
  EXPECT_EQ(r.OldTrapGen, 6);
  EXPECT_EQ(r.OldTrapSpec, 2);
  EXPECT_EQ(r.OldTrapTimeTicks, 12345);
  EXPECT_EQ(r.ID, 1);
  EXPECT_EQ(r.ErrorStatus, 0);
  EXPECT_EQ(r.ErrorIndex, 0);
  EXPECT_EQ(r.Flags, TV3Flags::NoAuthNoPriv);
  ExpectBindings(r, {{"1.3.6.1.4.1.8743.1.1.1.0", "Mains lost", 0x04},
                     {"1.3.6.1.4.1.8743.1.1.2.0", "-5", 0x02},
                     {"1.3.6.1.4.1.8743.1.1.3.0", "192.168.1.7", 0x40},
                     {"1.3.6.1.4.1.8743.1.1.4.0", "1.3.6.1.2.1.1", 0x06},
                     {"1.3.6.1.4.1.8743.1.1.5.0", "4242", 0x43},
                     {"1.3.6.1.4.1.8743.1.1.6.0", "-294967296", 0x41}});  // 32 bits, printed signed
}

TEST_F(SnmptrapPeer, Version2cTrapDecodesWithUptimeAndTrapOidFirst) {
  Send({"-v2c", "-c", "public"}, {"12345", "1.3.6.1.4.1.8743.1.3.0.2", "1.3.6.1.4.1.8743.1.1.1.0", "s", "hi"});
  ASSERT_TRUE(FSnmp.ReceiveTrap());
  EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
  const TSNMPRec& r = FSnmp.Reply();
  EXPECT_EQ(r.Version, 1);
  EXPECT_EQ(r.Community, "public");
  EXPECT_EQ(r.PDUType, 0xA7);
  EXPECT_EQ(r.ErrorStatus, 0);
  EXPECT_EQ(r.ErrorIndex, 0);
  EXPECT_EQ(r.OldTrapEnterprise, "");
  EXPECT_EQ(r.OldTrapHost, "");
  ExpectBindings(r, {{"1.3.6.1.2.1.1.3.0", "12345", 0x43},
                     {"1.3.6.1.6.3.1.1.4.1.0", "1.3.6.1.4.1.8743.1.3.0.2", 0x06},
                     {"1.3.6.1.4.1.8743.1.1.1.0", "hi", 0x04}});
}

TEST_F(SnmptrapPeer, Version3TrapWithoutAuthenticationDecodes) {
  Send({"-v3", "-e", "0x8000206F04C0FFEE", "-E", "0x8000206F04C0FFEF", "-u", "trapuser", "-l", "noAuthNoPriv"},
       {"12345", "1.3.6.1.4.1.8743.1.3.0.2", "1.3.6.1.4.1.8743.1.1.1.0", "s", "v3"});
  ASSERT_TRUE(FSnmp.ReceiveTrap());
  EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
  const TSNMPRec& r = FSnmp.Reply();
  const std::string engine("\x80\x00\x20\x6F\x04\xC0\xFF\xEE", 8);
  EXPECT_EQ(r.Version, 3);
  EXPECT_EQ(r.Community, "public");
  EXPECT_EQ(r.Flags, TV3Flags::NoAuthNoPriv);
  EXPECT_FALSE(r.FlagReportable);
  EXPECT_EQ(r.AuthEngineID, engine);
  EXPECT_EQ(r.UserName, "trapuser");
  EXPECT_EQ(r.AuthKey, "");
  EXPECT_EQ(r.ContextEngineID, std::string("\x80\x00\x20\x6F\x04\xC0\xFF\xEF", 8));
  EXPECT_EQ(r.ContextName, "");
  EXPECT_EQ(r.PDUType, 0xA7);
  ExpectBindings(r, {{"1.3.6.1.2.1.1.3.0", "12345", 0x43},
                     {"1.3.6.1.6.3.1.1.4.1.0", "1.3.6.1.4.1.8743.1.3.0.2", 0x06},
                     {"1.3.6.1.4.1.8743.1.1.1.0", "v3", 0x04}});
}

TEST_F(SnmptrapPeer, Version3TrapWithAuthenticationIsRejectedWithoutThePassword) {
  Send({"-v3", "-e", "0x8000206F04C0FFEE", "-u", "trapuser", "-l", "authNoPriv", "-a", "SHA", "-A", "maplesyrup"},
       {"12345", "1.3.6.1.4.1.8743.1.3.0.2"});
  EXPECT_FALSE(FSnmp.ReceiveTrap());
  EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
  EXPECT_FALSE(FSnmp.Buffer.empty());
  EXPECT_EQ(FSnmp.Reply().Version, 3);
  EXPECT_EQ(FSnmp.Reply().Flags, TV3Flags::AuthNoPriv);
  EXPECT_EQ(FSnmp.Reply().UserName, "trapuser");
  EXPECT_TRUE(FSnmp.Reply().BindingList.empty());
}

}  // namespace
