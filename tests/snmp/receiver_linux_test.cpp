// TTrapListener where only POSIX systems show it: the system's count of the datagrams it dropped, and
// traps from net-snmp's snmptrap as a real peer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snmp/traplistener.h"
#include "tests/common/snmptrappeer.h"
#include "tests/snmp/receiver_fixtures.h"

namespace {

// Nobody drains the socket yet: the system drops what its buffer cannot hold, and its count of
// them is read once the draining begins, also with no datagram after the drops to carry it.
TEST_F(DrainedReceiver, DatagramsTheSystemDroppedAreCountedExactly) {
  FSnmp.Socket().RecvBufferSize = 4096;
  Open(false);
  SendTraps(0, 1000);
  EXPECT_TRUE(ReceiveTrap());  // the buffer held some
  ASSERT_TRUE(AllAccountedFor(999));
  const size_t received = 1 + ReceiveTaken().size();
  const TDatagramLoss loss = FSnmp.Socket().Loss();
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

// A trap of each version as snmptrap sends it, every field of the record read back. A version-1
// trap's own fields are empty or zero in the others, a user and engines in all but SNMPv3.
TEST_F(SnmptrapPeer, EachVersionsTrapDecodesEveryField) {
  const std::string engine("\x80\x00\x20\x6F\x04\xC0\xFF\xEE", 8);
  const std::string context("\x80\x00\x20\x6F\x04\xC0\xFF\xEF", 8);
  const std::vector<ExpectedBinding> uptimeAndTrapOid = {{"1.3.6.1.2.1.1.3.0", "12345", 0x43},
                                                         {"1.3.6.1.6.3.1.1.4.1.0", "1.3.6.1.4.1.8743.1.3.0.2", 0x06}};
  const auto then = [&uptimeAndTrapOid](const char* text) {
    std::vector<ExpectedBinding> bindings = uptimeAndTrapOid;
    bindings.push_back({"1.3.6.1.4.1.8743.1.1.1.0", text, 0x04});
    return bindings;
  };
  const struct {
    const char* Case;
    std::vector<std::string> Options, Trap;
    int32_t Version, PduType;
    std::string Enterprise, Agent;
    int32_t Generic, Specific, TimeTicks;
    std::string User, AuthEngine, ContextEngine;
    std::vector<ExpectedBinding> Bindings;
  } cases[] = {
      {"SNMPv1",
       {"-v1", "-c", "public"},
       {kVelmora,
        "10.0.0.5",
        "6",
        "2",
        "12345",  //
        "1.3.6.1.4.1.8743.1.1.1.0",
        "s",
        "Mains lost",  //
        "1.3.6.1.4.1.8743.1.1.2.0",
        "i",
        "-5",  //
        "1.3.6.1.4.1.8743.1.1.3.0",
        "a",
        "192.168.1.7",  //
        "1.3.6.1.4.1.8743.1.1.4.0",
        "o",
        "1.3.6.1.2.1.1",  //
        "1.3.6.1.4.1.8743.1.1.5.0",
        "t",
        "4242",  //
        "1.3.6.1.4.1.8743.1.1.6.0",
        "c",
        "4000000000"},
       0,
       0xA4,
       kVelmora,
       "10.0.0.5",
       6,
       2,
       12345,
       "",
       "",
       "",
       {{"1.3.6.1.4.1.8743.1.1.1.0", "Mains lost", 0x04},
        {"1.3.6.1.4.1.8743.1.1.2.0", "-5", 0x02},
        {"1.3.6.1.4.1.8743.1.1.3.0", "192.168.1.7", 0x40},
        {"1.3.6.1.4.1.8743.1.1.4.0", "1.3.6.1.2.1.1", 0x06},
        {"1.3.6.1.4.1.8743.1.1.5.0", "4242", 0x43},
        {"1.3.6.1.4.1.8743.1.1.6.0", "-294967296", 0x41}}},  // 32 bits, printed signed
      {"SNMPv2c",
       {"-v2c", "-c", "public"},
       {"12345", "1.3.6.1.4.1.8743.1.3.0.2", "1.3.6.1.4.1.8743.1.1.1.0", "s", "hi"},
       1,
       0xA7,
       "",
       "",
       0,
       0,
       0,
       "",
       "",
       "",
       then("hi")},
      {"SNMPv3 without authentication",
       {"-v3", "-e", "0x8000206F04C0FFEE", "-E", "0x8000206F04C0FFEF", "-u", "trapuser", "-l", "noAuthNoPriv"},
       {"12345", "1.3.6.1.4.1.8743.1.3.0.2", "1.3.6.1.4.1.8743.1.1.1.0", "s", "v3"},
       3,
       0xA7,
       "",
       "",
       0,
       0,
       0,
       "trapuser",
       engine,
       context,
       then("v3")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    Send(c.Options, c.Trap);
    ASSERT_TRUE(ReceiveTrap());
    EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
    const TSNMPRec& r = FSnmp.Reply();
    EXPECT_EQ(r.Version, c.Version);
    EXPECT_EQ(r.Community, "public");
    EXPECT_EQ(r.PDUType, c.PduType);
    EXPECT_EQ(r.ErrorStatus, 0);
    EXPECT_EQ(r.ErrorIndex, 0);
    EXPECT_EQ(r.Flags, TV3Flags::NoAuthNoPriv);
    EXPECT_FALSE(r.FlagReportable);
    EXPECT_EQ(r.OldTrapEnterprise, c.Enterprise);
    EXPECT_EQ(r.OldTrapHost, c.Agent);
    EXPECT_EQ(r.OldTrapGen, c.Generic);
    EXPECT_EQ(r.OldTrapSpec, c.Specific);
    EXPECT_EQ(r.OldTrapTimeTicks, c.TimeTicks);
    EXPECT_EQ(r.UserName, c.User);
    EXPECT_EQ(r.AuthEngineID, c.AuthEngine);
    EXPECT_EQ(r.AuthKey, "");
    EXPECT_EQ(r.ContextEngineID, c.ContextEngine);
    EXPECT_EQ(r.ContextName, "");
    ExpectBindings(r, c.Bindings);
  }
}

TEST_F(SnmptrapPeer, Version3TrapWithAuthenticationIsRejectedWithoutThePassword) {
  Send({"-v3", "-e", "0x8000206F04C0FFEE", "-u", "trapuser", "-l", "authNoPriv", "-a", "SHA", "-A", "maplesyrup"},
       {"12345", "1.3.6.1.4.1.8743.1.3.0.2"});
  EXPECT_FALSE(ReceiveTrap());
  EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
  EXPECT_FALSE(FSnmp.Datagram().empty());
  EXPECT_EQ(FSnmp.Reply().Version, 3);
  EXPECT_EQ(FSnmp.Reply().Flags, TV3Flags::AuthNoPriv);
  EXPECT_EQ(FSnmp.Reply().UserName, "trapuser");
  EXPECT_TRUE(FSnmp.Reply().BindingList.empty());
}

}  // namespace
