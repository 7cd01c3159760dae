// Informs through the receiver on real loopback sockets (Winsock under Wine in the Windows build):
// an accepted InformRequest answered from the listener's socket to its sender, a retransmission
// answered again and ignored as repeated, nothing sent for what is no request or when answering is
// off; and the rules behind it with times given: the limits on answers and the informs seen.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/core/answerlimits.h"
#include "app/core/repeatedinforms.h"
#include "app/core/trapreceiver.h"
#include "snmp/snmprec.h"
#include "snmp/traplistener.h"
#include "support/eventwait.h"
#include "support/trap_builder.h"

namespace {

using trap_builder::Integer;
using trap_builder::OctetString;
using trap_builder::Oid;
using trap_builder::Tlv;
using TClock = std::chrono::steady_clock;

// A notification of the trap 1.3.6.1.4.1.8743.1.3, specific 1, under Tag with RequestId, in an
// SNMPv2c message; Value is its one binding's.
std::string V2cNotification(uint8_t Tag, int32_t RequestId, int32_t Value = 5) {
  const std::string bindings = Tlv(0x30, Tlv(0x30, Oid("1.3.6.1.2.1.1.3.0") + Tlv(0x43, "\x03\x09")) +
                                             Tlv(0x30, Oid("1.3.6.1.6.3.1.1.4.1.0") + Oid("1.3.6.1.4.1.8743.1.3.0.1")) +
                                             Tlv(0x30, Oid("1.3.6.1.4.1.8743.1.3.1.0") + Integer(Value)));
  return Tlv(0x30,
             Integer(1) + OctetString("public") + Tlv(Tag, Integer(RequestId) + Integer(0) + Integer(0) + bindings));
}

// What the receiver answers to the inform: the same message under the Response tag.
std::string ResponseTo(std::string Inform) {
  Inform[Inform.find('\xA6')] = '\xA2';
  return Inform;
}

class InformAnswers : public testing::Test {
 protected:
  void SetUp() override {
    for (TTrapListener* listener : {&FListener, &FOtherListener}) {
      ASSERT_EQ(listener->Receive(0), TListenResult::NothingWaiting);  // binds
      ASSERT_TRUE(listener->Socket().IsBound());
    }
    ASSERT_TRUE(FAgent.Bind("127.0.0.1", 0));
  }

  // Sends Datagram from the agent's socket to Listener and takes it with Receiver.
  TReceiveOutcome Deliver(TSnmpTrapReceiver& Receiver, TTrapListener& Listener, const std::string& Datagram) {
    EXPECT_TRUE(FAgent.SendTo(Datagram, "127.0.0.1", Listener.Socket().LocalPort()));
    Receiver.WaitMs = kEventWaitMs;
    return Receiver.ReceiveTrap();
  }

  // The next datagram that reached the agent.
  std::optional<std::string> Answer() {
    if (FAgent.Receive(kEventWait) != TReceiveResult::Datagram) return std::nullopt;
    return FAgent.Taken().Bytes;
  }

  const TAcceptedVersions FAll{true, true, true};
  TTrapListener FListener{"127.0.0.1", 0};
  TTrapListener FOtherListener{"127.0.0.1", 0};
  TUdpSocket FAgent;
};

// The same datagram three times: answered three times from the listener's port, shown once.
TEST_F(InformAnswers, AnInformSentThreeTimesIsAnsweredThreeTimesAndShownOnce) {
  TSnmpTrapReceiver receiver(FListener, FAll);
  const std::string inform = V2cNotification(0xA6, 300);
  EXPECT_EQ(Deliver(receiver, FListener, inform), TReceiveOutcome::Received);
  EXPECT_EQ(Answer(), ResponseTo(inform));
  EXPECT_EQ(FAgent.Taken().SenderPort, FListener.Socket().LocalPort());
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(Deliver(receiver, FListener, inform), TReceiveOutcome::Ignored);
    EXPECT_EQ(receiver.IgnoredReason(), TIgnoreReason::RepeatedInform);
    EXPECT_EQ(receiver.IgnoredDetail(), "SNMPv2c InformRequest 300");
    EXPECT_EQ(Answer(), ResponseTo(inform));
  }
  // Another request-id is another inform.
  EXPECT_EQ(Deliver(receiver, FListener, V2cNotification(0xA6, 301)), TReceiveOutcome::Received);
  EXPECT_EQ(Answer(), ResponseTo(V2cNotification(0xA6, 301)));
  EXPECT_EQ(receiver.Answers().Responses, 4u);
  EXPECT_EQ(receiver.Answers().HeldBack, 0u);
}

// Traps, requests that are no inform, and an inform of a version not accepted get nothing: the
// one datagram the agent receives is the answer to the inform sent after them, which would have
// come after any answer to them.
TEST_F(InformAnswers, NothingIsSentButTheResponseToAnAcceptedInform) {
  TSnmpTrapReceiver receiver(FListener, TAcceptedVersions{true, true, false});
  const std::vector<std::string> unanswered = {
      trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 2, {}),
      V2cNotification(0xA7, 1),
      V2cNotification(0xA0, 2),
      V2cNotification(0xA2, 3),
      V2cNotification(0xA8, 4),
      Tlv(0x30, Integer(0) + OctetString("public") + Tlv(0xA6, Integer(5) + Integer(0) + Integer(0) + Tlv(0x30, ""))),
      "not SNMP",
  };
  for (const std::string& datagram : unanswered)
    EXPECT_NE(Deliver(receiver, FListener, datagram), TReceiveOutcome::NothingWaiting);
  const std::string inform = V2cNotification(0xA6, 6);
  EXPECT_EQ(Deliver(receiver, FListener, inform), TReceiveOutcome::Received);
  EXPECT_EQ(Answer(), ResponseTo(inform));
  EXPECT_EQ(receiver.Answers().Responses, 1u);
  EXPECT_EQ(receiver.Answers().Reports, 0u);
}

// With answering off an inform is shown and not answered: the next datagram the agent receives is
// the answer of another receiver, to an inform sent afterwards.
TEST_F(InformAnswers, AnsweringOffSendsNothing) {
  TAnswering off;
  off.AnswerInforms = false;
  TSnmpTrapReceiver quiet(FListener, FAll, off);
  TSnmpTrapReceiver answering(FOtherListener, FAll);
  EXPECT_EQ(Deliver(quiet, FListener, V2cNotification(0xA6, 7)), TReceiveOutcome::Received);
  EXPECT_EQ(Deliver(answering, FOtherListener, V2cNotification(0xA6, 8)), TReceiveOutcome::Received);
  EXPECT_EQ(Answer(), ResponseTo(V2cNotification(0xA6, 8)));
  EXPECT_EQ(FAgent.Taken().SenderPort, FOtherListener.Socket().LocalPort());
  EXPECT_EQ(quiet.Answers().Responses + quiet.Answers().Reports + quiet.Answers().HeldBack, 0u);
}

// An SNMPv3 discovery probe gets the engine's Report while SNMPv3 is accepted, and is counted as
// failing the security check: an unknown engine id.
TEST_F(InformAnswers, DiscoveryIsAnsweredWithTheEnginesReport) {
  TUsmUsers users;
  FListener.Reply().Users = &users;
  TAnswering answering;
  answering.EngineId = std::string("\x80\x00\x22\x27\x05\x01\x02\x03\x04\x05\x06\x07\x08", 13);
  answering.EngineBoots = 4;
  TSnmpTrapReceiver receiver(FListener, FAll, answering);
  const std::string usm =
      Tlv(0x30, OctetString("") + Integer(0) + Integer(0) + OctetString("") + OctetString("") + OctetString(""));
  const std::string probe = Tlv(
      0x30, Integer(3) + Tlv(0x30, Integer(77) + Integer(65507) + OctetString("\x04") + Integer(3)) + OctetString(usm) +
                Tlv(0x30, OctetString("") + OctetString("") +
                              Tlv(0xA0, Integer(12) + Integer(0) + Integer(0) + Tlv(0x30, ""))));
  EXPECT_EQ(Deliver(receiver, FListener, probe), TReceiveOutcome::Ignored);
  EXPECT_EQ(receiver.IgnoredReason(), TIgnoreReason::SecurityCheck);
  EXPECT_EQ(receiver.IgnoredDetail(), "unknown engine ID");
  const std::optional<std::string> report = Answer();
  ASSERT_TRUE(report);
  TSNMPRec read;
  ASSERT_TRUE(read.ParseMessage(*report));
  EXPECT_EQ(read.PDUType, 0xA8);
  EXPECT_EQ(read.ID, 12);
  EXPECT_EQ(read.AuthEngineID, answering.EngineId);
  EXPECT_EQ(read.AuthEngineBoots, 4);
  EXPECT_EQ(receiver.Answers().Reports, 1u);
  EXPECT_EQ(receiver.Engine().Stats().Text(), "1 unknown engine ID");

  // Where SNMPv3 is not accepted the probe is counted alike and answered by nothing: the next
  // datagram the agent gets is another receiver's Response to an inform sent after it.
  TSnmpTrapReceiver withoutV3(FListener, TAcceptedVersions{true, true, false}, answering);
  TSnmpTrapReceiver other(FOtherListener, FAll);
  EXPECT_EQ(Deliver(withoutV3, FListener, probe), TReceiveOutcome::Ignored);
  EXPECT_EQ(withoutV3.IgnoredDetail(), "unknown engine ID");
  EXPECT_EQ(Deliver(other, FOtherListener, V2cNotification(0xA6, 9)), TReceiveOutcome::Received);
  EXPECT_EQ(Answer(), ResponseTo(V2cNotification(0xA6, 9)));
  EXPECT_EQ(withoutV3.Answers().Reports, 0u);
}

// About 1,000 answers a second in all, and 3 Reports a second to one address: a burst of each,
// then one more as the tokens come back.
TEST(AnswerLimits, AThousandASecondInAllAndThreeReportsASecondToAnAddress) {
  const auto start = TClock::now();
  TAnswerLimits limits(start);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limits.Allow(true, "192.0.2.1", start)) << i;
  EXPECT_FALSE(limits.Allow(true, "192.0.2.1", start));
  EXPECT_TRUE(limits.Allow(false, "192.0.2.1", start)) << "Responses do not count against an address";
  EXPECT_TRUE(limits.Allow(true, "192.0.2.2", start)) << "each address has its own";
  EXPECT_FALSE(limits.Allow(true, "192.0.2.1", start + std::chrono::milliseconds(300)));
  EXPECT_TRUE(limits.Allow(true, "192.0.2.1", start + std::chrono::milliseconds(340)));
  // By then the whole is full again: 1,000, less the Report just sent.
  int allowed = 0;
  while (limits.Allow(false, "192.0.2.9", start + std::chrono::milliseconds(340))) ++allowed;
  EXPECT_EQ(allowed, 999);
  EXPECT_FALSE(limits.Allow(true, "192.0.2.3", start + std::chrono::milliseconds(340)))
      << "a Report needs a token of the whole too";
  EXPECT_TRUE(limits.Allow(false, "192.0.2.9", start + std::chrono::milliseconds(342)));
}

// An inform is repeated when the same sender's address and port send the same request-id and
// content within 60 s of the first; anything else is another inform.
TEST(RepeatedInforms, SameSenderRequestIdAndContentWithinAMinute) {
  const auto start = TClock::now();
  const auto record = [](const std::string& Datagram) {
    TSNMPRec rec;
    EXPECT_TRUE(rec.ParseMessage(Datagram));
    return rec;
  };
  const TSNMPRec first = record(V2cNotification(0xA6, 10));
  TRepeatedInforms seen;
  EXPECT_FALSE(seen.Repeated(first, "192.0.2.1", 4000, start));
  EXPECT_TRUE(seen.Repeated(first, "192.0.2.1", 4000, start + std::chrono::seconds(59)));
  EXPECT_FALSE(seen.Repeated(first, "192.0.2.1", 4001, start)) << "another port";
  EXPECT_FALSE(seen.Repeated(first, "192.0.2.2", 4000, start)) << "another address";
  EXPECT_FALSE(seen.Repeated(record(V2cNotification(0xA6, 11)), "192.0.2.1", 4000, start)) << "another request-id";
  EXPECT_FALSE(seen.Repeated(record(V2cNotification(0xA6, 10, 6)), "192.0.2.1", 4000, start)) << "another value";
  // Once its minute is over it is shown again, and remembered anew.
  EXPECT_FALSE(seen.Repeated(first, "192.0.2.1", 4000, start + std::chrono::seconds(60)));
  EXPECT_TRUE(seen.Repeated(first, "192.0.2.1", 4000, start + std::chrono::seconds(61)));
}

}  // namespace
