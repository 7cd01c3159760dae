// TSNMPSend on real loopback sockets: traps from net-snmp's snmptrap as a real peer, and the
// receiver's handling of time-outs, queues, a held port, large, foreign and empty datagrams, and a
// burst that arrives while nobody receives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "snmp/snmpsend.h"
#include "support/loopback_sender.h"
#include "support/trap_builder.h"
#include "tests/common/childprocess.h"
#include "tests/common/snmptrappeer.h"
#include "tests/snmp/bound_receiver.h"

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

// A receiver on a free loopback port whose socket takes the sizes given before its first bind.
class DrainedReceiver : public testing::Test {
 protected:
  // Binds; with Drain, the first receive also starts the thread that drains the socket.
  void Open(bool Drain) {
    FSnmp.IPInterface = "127.0.0.1";
    FSnmp.TargetPort = "0";
    FSnmp.Timeout = 0;
    if (Drain)
      ASSERT_FALSE(FSnmp.ReceiveTrap());
    else
      FSnmp.Sock().Bind(FSnmp.IPInterface, FSnmp.TargetPort);
    ASSERT_TRUE(FSnmp.Sock().IsBound());
    FPort = FSnmp.Sock().GetLocalSinPort();
  }

  // Sends traps First .. First + Count - 1, the number as specific code.
  void SendTraps(int32_t First, int32_t Count) {
    for (int32_t i = First; i < First + Count; ++i)
      ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, i, {{"1.3.6.1.4.1.8743.1.1.1.0", "burst"}})));
  }

  // Receives every datagram the socket has taken; their specific codes, in order.
  std::vector<int32_t> ReceiveTaken() {
    std::vector<int32_t> codes;
    FSnmp.Timeout = 0;
    while (FSnmp.Sock().QueuedCount() > 0) {
      if (FSnmp.ReceiveTrap()) codes.push_back(FSnmp.Reply().OldTrapSpec);
    }
    return codes;
  }

  // Waits until every one of Sent datagrams is either waiting in the process or counted lost.
  bool AllAccountedFor(size_t Sent) {
    return WaitUntil([&] { return FSnmp.Sock().QueuedCount() + FSnmp.Sock().Loss().Total() == Sent; });
  }

  TSNMPSend FSnmp;
  TLoopbackSender FSender;
  int FPort = 0;
};

// The system's buffer holds about a hundred small traps here, as an unprivileged process's does
// hold a few hundred: a burst far beyond it is kept because the socket is drained as it arrives,
// not when a receive comes.
TEST_F(DrainedReceiver, BurstFarBeyondTheSystemBufferIsKeptWhileNobodyReceives) {
  FSnmp.Sock().RecvBufferSize = 64 * 1024;
  Open(true);
  constexpr int32_t kBurst = 10000, kChunk = 50;  // a chunk fits the buffer even when the reader lags
  for (int32_t sent = 0; sent < kBurst; sent += kChunk) {
    SendTraps(sent, kChunk);
    ASSERT_TRUE(AllAccountedFor(static_cast<size_t>(sent + kChunk)));
  }
  const std::vector<int32_t> codes = ReceiveTaken();
  ASSERT_EQ(codes.size(), static_cast<size_t>(kBurst));
  for (int32_t i = 0; i < kBurst; ++i) ASSERT_EQ(codes[static_cast<size_t>(i)], i);
  EXPECT_EQ(FSnmp.Sock().Loss().Total(), 0u);
}

// The process's queue is full: the datagrams that find it so are counted, the rest delivered in order.
TEST_F(DrainedReceiver, DatagramsThatFindTheQueueFullAreCountedExactly) {
  FSnmp.Sock().QueueMaxDatagrams = 100;
  Open(true);
  SendTraps(0, 1000);
  ASSERT_TRUE(AllAccountedFor(1000));
  const std::vector<int32_t> codes = ReceiveTaken();
  EXPECT_EQ(codes.size(), 100u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  const TDatagramLoss loss = FSnmp.Sock().Loss();
  EXPECT_EQ(codes.size() + loss.Total(), 1000u);
  EXPECT_GT(loss.QueueFull, 0u);
}

// Junk of the largest size counts against the byte limit like anything else, so it can neither
// grow memory past it nor keep the traps behind it out once there is room.
TEST_F(DrainedReceiver, LargestDatagramsAreHeldOnlyUpToTheByteLimit) {
  const std::string junk(65507, '\x01');  // not a message: the decoder refuses it
  FSnmp.Sock().QueueMaxBytes = 3 * TDatagramQueue::Footprint({junk, {}, 0, false});
  Open(true);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(FSender.Send(FPort, junk));
  ASSERT_TRUE(AllAccountedFor(10));
  EXPECT_EQ(FSnmp.Sock().QueuedCount(), 3u);
  EXPECT_TRUE(ReceiveTaken().empty());
  SendTraps(1, 1);
  ASSERT_TRUE(WaitUntil([&] { return FSnmp.Sock().QueuedCount() == 1; }));
  EXPECT_EQ(ReceiveTaken(), std::vector<int32_t>{1});
}

// Nobody drains the socket yet: the system drops what its buffer cannot hold, and its count of
// them is read once the draining begins, also with no datagram after the drops to carry it.
TEST_F(DrainedReceiver, DatagramsTheSystemDroppedAreCountedExactly) {
  FSnmp.Sock().RecvBufferSize = 4096;
  Open(false);
  SendTraps(0, 1000);
  FSnmp.Timeout = kEventWaitMs;
  EXPECT_TRUE(FSnmp.ReceiveTrap());  // the buffer held some
  ASSERT_TRUE(AllAccountedFor(999));
  const size_t received = 1 + ReceiveTaken().size();
  const TDatagramLoss loss = FSnmp.Sock().Loss();
  EXPECT_EQ(received + loss.System, 1000u);
  EXPECT_GT(loss.System, 0u);
  EXPECT_EQ(loss.QueueFull, 0u);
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
