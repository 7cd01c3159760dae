// TTrapListener on real loopback sockets: the receiver's handling of time-outs, queues, a held port,
// large, foreign and empty datagrams, and a burst that arrives while nobody receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "snmp/traplistener.h"
#include "support/loopback_sender.h"
#include "support/trap_builder.h"
#include "tests/snmp/receiver_fixtures.h"

namespace {

TEST(ReceiverStart, NothingIsBoundOrKnownBeforeTheFirstReceive) {
  TTrapListener snmp("127.0.0.1", 0);
  EXPECT_EQ(snmp.HostIP(), "");
  EXPECT_EQ(snmp.Datagram(), "");
  EXPECT_FALSE(snmp.Socket().IsBound());
  EXPECT_EQ(snmp.Socket().BindFailure().Error, TSocketError::None);
}

TEST_F(Receiver, TimeOutLeavesBufferEmptyHostUnknownAndReplyReset) {
  ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, 2, {{"1.3.6.1.4.1.8743.1.1.1.0", "x"}})));
  ASSERT_TRUE(ReceiveTrap());
  ASSERT_EQ(FSnmp.Reply().OldTrapSpec, 2);

  EXPECT_FALSE(ReceiveWithNothingExpected());
  EXPECT_EQ(FSnmp.Datagram(), "");
  EXPECT_EQ(FSnmp.HostIP(), "0.0.0.0");
  ExpectReset(FSnmp.Reply());
}

TEST_F(Receiver, QueuedDatagramsAreReadOneAtATimeOldestFirst) {
  for (int32_t specific = 1; specific <= 3; ++specific) {
    ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, specific, {})));
  }
  for (int32_t specific = 1; specific <= 3; ++specific) {
    ASSERT_TRUE(ReceiveTrap()) << "trap " << specific;
    EXPECT_EQ(FSnmp.Reply().OldTrapSpec, specific);
    EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");
  }
  EXPECT_FALSE(ReceiveWithNothingExpected());
}

// Whatever a datagram holds, up to the largest UDP carries, the receive gives it whole with its
// sender, tells whether it decoded, and the trap behind it comes next.
TEST_F(Receiver, EachDatagramIsGivenWholeWithItsSenderAndHoldsBackNothing) {
  std::string value(65000, 'v');
  std::string large = V1Trap(kVelmora, 7, {{"1.3.6.1.4.1.8743.1.1.1.0", value}});
  value.resize(value.size() - (large.size() - 65000));
  large = V1Trap(kVelmora, 7, {{"1.3.6.1.4.1.8743.1.1.1.0", value}});
  ASSERT_EQ(large.size(), 65000u);
  const struct {
    const char* Case;
    std::string Datagram;
    TListenResult Result;
    std::string Value;  // of its one binding, once decoded
  } cases[] = {
      {"empty", "", TListenResult::EmptyDatagram, ""},
      {"not SNMP", std::string("\x01\x02 not an SNMP message", 22), TListenResult::NotDecoded, ""},
      {"65000 octets", large, TListenResult::Decoded, value},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    ASSERT_TRUE(FSender.Send(FPort, c.Datagram));
    ASSERT_TRUE(FSender.Send(FPort, V1Trap(kVelmora, 4, {})));
    EXPECT_EQ(FSnmp.Receive(kEventWaitMs), c.Result);
    EXPECT_TRUE(FSnmp.Datagram() == c.Datagram) << FSnmp.Datagram().size() << " octets";
    EXPECT_EQ(FSnmp.HostIP(), "127.0.0.1");  // also of one that is ignored
    if (c.Result == TListenResult::Decoded) {
      ASSERT_EQ(FSnmp.Reply().BindingList.size(), 1u);
      EXPECT_TRUE(FSnmp.Reply().BindingList[0].ValueText == c.Value);
    }
    ASSERT_TRUE(ReceiveTrap());
    EXPECT_EQ(FSnmp.Reply().OldTrapSpec, 4);
  }
}

TEST(ReceiverPort, HeldByAnotherSocketThenReleasedReceptionBeginsByItself) {
  auto holder = std::make_unique<TUdpSocket>();
  holder->Bind("127.0.0.1", 0);
  const uint16_t port = holder->LocalPort();
  ASSERT_NE(port, 0);

  TTrapListener snmp("127.0.0.1", port);
  TListenResult got = TListenResult::Decoded;
  EXPECT_NO_THROW(got = snmp.Receive(1));
  EXPECT_EQ(got, TListenResult::NothingWaiting);
  EXPECT_FALSE(snmp.Socket().IsBound());
  EXPECT_EQ(snmp.Socket().BindFailure().Error, TSocketError::AddressInUse);

  // While held, traffic for the port goes to the holder.
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(port, V1Trap(kVelmora, 1, {})));
  EXPECT_EQ(holder->Receive(std::chrono::milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(holder->Taken().Bytes, V1Trap(kVelmora, 1, {}));
  EXPECT_EQ(snmp.Receive(1), TListenResult::NothingWaiting);

  holder.reset();
  EXPECT_EQ(snmp.Receive(1), TListenResult::NothingWaiting);  // binds now; nothing sent yet
  EXPECT_TRUE(snmp.Socket().IsBound());
  EXPECT_EQ(snmp.Socket().BindFailure().Error, TSocketError::None);

  ASSERT_TRUE(sender.Send(port, V1Trap(kVelmora, 2, {})));
  ASSERT_EQ(snmp.Receive(kEventWaitMs), TListenResult::Decoded);
  EXPECT_EQ(snmp.Reply().OldTrapSpec, 2);
}

// The system's buffer holds about a hundred small traps here, as an unprivileged process's does
// hold a few hundred: a burst far beyond it is kept because the socket is drained as it arrives,
// not when a receive comes.
TEST_F(DrainedReceiver, BurstFarBeyondTheSystemBufferIsKeptWhileNobodyReceives) {
  FSnmp.Socket().RecvBufferSize = 64 * 1024;
  Open(true);
  constexpr int32_t kBurst = 10000, kChunk = 50;  // a chunk fits the buffer even when the reader lags
  for (int32_t sent = 0; sent < kBurst; sent += kChunk) {
    SendTraps(sent, kChunk);
    ASSERT_TRUE(AllAccountedFor(static_cast<size_t>(sent + kChunk)));
  }
  const std::vector<int32_t> codes = ReceiveTaken();
  ASSERT_EQ(codes.size(), static_cast<size_t>(kBurst));
  for (int32_t i = 0; i < kBurst; ++i) ASSERT_EQ(codes[static_cast<size_t>(i)], i);
  EXPECT_EQ(FSnmp.Socket().Loss().Total(), 0u);
}

// The process's queue is full: the datagrams that find it so are counted, the rest delivered in order.
TEST_F(DrainedReceiver, DatagramsThatFindTheQueueFullAreCountedExactly) {
  FSnmp.Socket().QueueMaxDatagrams = 100;
  Open(true);
  SendTraps(0, 1000);
  ASSERT_TRUE(AllAccountedFor(1000));
  const std::vector<int32_t> codes = ReceiveTaken();
  EXPECT_EQ(codes.size(), 100u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  const TDatagramLoss loss = FSnmp.Socket().Loss();
  EXPECT_EQ(codes.size() + loss.Total(), 1000u);
  EXPECT_GT(loss.QueueFull, 0u);
}

// Junk of the largest size counts against the byte limit like anything else, so it can neither
// grow memory past it nor keep the traps behind it out once there is room.
TEST_F(DrainedReceiver, LargestDatagramsAreHeldOnlyUpToTheByteLimit) {
  const std::string junk(65507, '\x01');  // not a message: the decoder refuses it
  FSnmp.Socket().QueueMaxBytes = 3 * TDatagramQueue::Footprint({junk, {}, 0, false});
  Open(true);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(FSender.Send(FPort, junk));
  ASSERT_TRUE(AllAccountedFor(10));
  EXPECT_EQ(FSnmp.Socket().QueuedCount(), 3u);
  EXPECT_TRUE(ReceiveTaken().empty());
  SendTraps(1, 1);
  ASSERT_TRUE(WaitUntil([&] { return FSnmp.Socket().QueuedCount() == 1; }));
  EXPECT_EQ(ReceiveTaken(), std::vector<int32_t>{1});
}

}  // namespace
