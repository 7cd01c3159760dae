// TUdpSocket on real loopback sockets: binding to numeric addresses, a bound socket left as it is,
// one datagram per receive with its sender, time-outs and the empty datagram.
#include "snmp/udpsocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "support/eventwait.h"
#include "support/loopback_sender.h"
#include "tests/snmp/bound_socket.h"

namespace {

using std::chrono::milliseconds;

// Host names are never resolved, and a text that is no address names none of this machine's.
TEST(UdpSocket, OnlyNumericAddressesBindAndAFailureIsKeptNotRaised) {
  for (const char* address : {"localhost", "", "127.0.0.1.", "1.2.3"}) {
    SCOPED_TRACE(address);
    TUdpSocket sock;
    // Starts as true so that a Bind that threw, and so assigned nothing, would fail the
    // EXPECT_FALSE below as well.
    bool bound = true;
    EXPECT_NO_THROW(bound = sock.Bind(address, 0));
    EXPECT_FALSE(bound);
    EXPECT_FALSE(sock.IsBound());
    EXPECT_EQ(sock.BindFailure().Error, TSocketError::AddressNotAvailable);
    EXPECT_EQ(SocketFailureText(sock.BindFailure()), "address not available");
    EXPECT_EQ(sock.LocalPort(), 0);
    // Nothing can arrive at the unbound socket.
    EXPECT_EQ(sock.Receive(milliseconds(1)), TReceiveResult::NothingArrived);
  }
}

TEST(UdpSocket, FailureTextsNameTheKnownReasonsAndTheSystemCodeOfOthers) {
  // For the four named reasons the text comes from Error alone and the code does not show; only
  // Other puts SystemCode into it, so 24 gives "error 24".
  const struct {
    TSocketFailure failure;
    const char* text;
  } cases[] = {
      {{TSocketError::PermissionDenied, 13}, "permission denied"},
      {{TSocketError::AddressInUse, 98}, "address in use"},
      {{TSocketError::AddressNotAvailable, 99}, "address not available"},
      {{TSocketError::FamilyNotSupported, 97}, "address family not supported"},
      {{TSocketError::Other, 24}, "error 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(SocketFailureText(c.failure), c.text);
}

TEST(UdpSocket, ABoundSocketStaysOnItsFirstBinding) {
  auto sock = BoundSocket();
  ASSERT_TRUE(sock->IsBound());
  const uint16_t port = sock->LocalPort();
  ASSERT_NE(port, 0);

  // Port 0 asks the system for any free port, so a Bind that really bound again would most likely
  // end on another number. The call answers true, yet the first port stays.
  EXPECT_TRUE(sock->Bind("127.0.0.1", 0));
  EXPECT_EQ(sock->BindFailure().Error, TSocketError::None);
  EXPECT_EQ(sock->LocalPort(), port);

  // A datagram sent to the first port shows that the socket still receives there and does not
  // merely report the old number.
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(port, "after a second bind"));
  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(sock->Taken().Bytes, "after a second bind");
  EXPECT_EQ(sock->Taken().SenderIP, "127.0.0.1");
  EXPECT_EQ(sock->Taken().SenderPort, sender.LocalPort());
}

TEST(UdpSocket, TimeOutWithNothingWaitingLeavesNoSender) {
  auto sock = BoundSocket();
  TLoopbackSender sender;
  // One datagram is taken first so that Taken() holds bytes and a sender. The time-outs below must
  // then clear all three fields, which on a fresh socket would prove nothing.
  ASSERT_TRUE(sender.Send(sock->LocalPort(), "one"));
  ASSERT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  for (const int wait : {1, 0}) {
    SCOPED_TRACE(wait);
    // The receive runs on its own thread so that a hang becomes a failure. Without the "wake"
    // datagram, get() below would block for as long as the receive does.
    auto receive = std::async(std::launch::async, [&sock, wait] { return sock->Receive(milliseconds(wait)); });
    if (receive.wait_for(milliseconds(kEventWaitMs)) != std::future_status::ready) {
      sender.Send(sock->LocalPort(), "wake");  // frees the receive that hangs
      ADD_FAILURE() << "the receive waited without limit";
    }
    EXPECT_EQ(receive.get(), TReceiveResult::NothingArrived);
    EXPECT_EQ(sock->Taken().Bytes, "");
    EXPECT_EQ(sock->Taken().SenderIP, "");
    EXPECT_EQ(sock->Taken().SenderPort, 0);
  }
}

TEST(UdpSocket, OneDatagramPerReceiveOldestFirstAndAnEmptyOneHoldsNothingBack) {
  auto sock = BoundSocket();
  const uint16_t port = sock->LocalPort();
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(port, "one"));
  ASSERT_TRUE(sender.Send(port, ""));
  // The length is given because a string built from the bare literal would end at the zero byte
  // and hold only "t".
  ASSERT_TRUE(sender.Send(port, std::string("t\0o", 3)));

  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(sock->Taken().Bytes, "one");
  // The empty datagram is taken and told, with its sender; the next receive gets what followed it.
  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::EmptyDatagram);
  EXPECT_EQ(sock->Taken().SenderIP, "127.0.0.1");
  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(sock->Taken().Bytes, std::string("t\0o", 3));
  // With three datagrams sent and three taken, nothing may be left: none was split or delivered
  // twice.
  EXPECT_EQ(sock->Receive(milliseconds(1)), TReceiveResult::NothingArrived);
}

TEST(UdpSocket, LargestIPv4DatagramArrivesWhole) {
  auto sock = BoundSocket();
  // In numbers: 65535 - 20 - 8 = 65507.
  std::string big(65507, '\0');  // 65535 less the IPv4 and UDP headers
  // i * 7 alone repeats every 256 bytes, as 7 * 256 is a multiple of 256. Adding i / 256 shifts
  // each block by one: byte 0 is 0 and byte 256 is 1, so blocks lost or swapped show up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 256);
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(sock->LocalPort(), big));
  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(sock->Taken().Bytes.size(), big.size());
  // Compared inside EXPECT_TRUE, a mismatch does not print both strings of 65507 bytes; the size
  // check above tells a cut datagram from altered content.
  EXPECT_TRUE(sock->Taken().Bytes == big);
}

TEST(UdpSocket, IPv6LiteralGivesAnIPv6SocketWithNumericSenderText) {
  auto sock = BoundSocket("::1");
  if (!sock->IsBound()) GTEST_SKIP() << "no IPv6 loopback here: " << SocketFailureText(sock->BindFailure());
  TLoopbackSender sender(AF_INET6);
  ASSERT_TRUE(sender.Send(sock->LocalPort(), "v6"));
  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(sock->Taken().Bytes, "v6");
  EXPECT_EQ(sock->Taken().SenderIP, "::1");
}

TEST(UdpSocket, IPv6WildcardSocketTakesNoIPv4Traffic) {
  auto sock = BoundSocket("::");
  if (!sock->IsBound()) GTEST_SKIP() << "no IPv6 here";
  const uint16_t port = sock->LocalPort();
  TLoopbackSender v4;
  TLoopbackSender v6(AF_INET6);
  // A UDP send does not report that nobody took the datagram, so this one succeeds even though the
  // IPv6 socket ignores it.
  ASSERT_TRUE(v4.Send(port, "v4"));  // would arrive first on a dual-stack socket
  ASSERT_TRUE(v6.Send(port, "v6"));
  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(sock->Taken().Bytes, "v6");
  EXPECT_EQ(sock->Taken().SenderIP, "::1");
}

TEST(UdpSocket, PortHeldElsewhereFailsThenBindsOnceReleased) {
  auto holder = BoundSocket();
  const uint16_t port = holder->LocalPort();
  TUdpSocket sock;
  EXPECT_FALSE(sock.Bind("127.0.0.1", port));
  EXPECT_EQ(sock.BindFailure().Error, TSocketError::AddressInUse);
  EXPECT_FALSE(sock.IsBound());

  holder.reset();  // destruction closes the system socket and frees the port
  // The same object is tried again: a failed Bind leaves it usable, and success sets BindFailure()
  // back to None.
  EXPECT_TRUE(sock.Bind("127.0.0.1", port));
  EXPECT_EQ(sock.BindFailure().Error, TSocketError::None);
  EXPECT_EQ(sock.LocalPort(), port);
}

TEST(UdpSocket, StopReceivingDeliversWhatHadArrivedThenAnswersAtOnce) {
  auto sock = BoundSocket();
  EXPECT_EQ(sock->Receive(milliseconds(0)), TReceiveResult::NothingArrived);  // starts the draining
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(sock->LocalPort(), "one"));
  ASSERT_TRUE(sender.Send(sock->LocalPort(), "two"));
  // Neither datagram has been received yet, so both receives below are served from what had
  // arrived before the stop, in the order sent.
  sock->StopReceiving();
  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(sock->Taken().Bytes, "one");
  EXPECT_EQ(sock->Receive(milliseconds(kEventWaitMs)), TReceiveResult::Datagram);
  EXPECT_EQ(sock->Taken().Bytes, "two");

  // Nothing is drained any more, and even a receive without a time limit ends at once.
  ASSERT_TRUE(sender.Send(sock->LocalPort(), "three"));
  auto receive = std::async(std::launch::async, [&sock] { return sock->Receive(milliseconds(-1)); });
  ASSERT_EQ(receive.wait_for(milliseconds(kEventWaitMs)), std::future_status::ready);
  // "three" was sent to a port that is still bound, but after the stop, so it is not delivered.
  EXPECT_EQ(receive.get(), TReceiveResult::NothingArrived);
}

TEST(UdpSocket, AddressFamiliesAndEndpointTexts) {
  EXPECT_EQ(AddressFamilyOf("0.0.0.0"), TAddressFamily::IPv4);
  EXPECT_EQ(AddressFamilyOf("::"), TAddressFamily::IPv6);
  EXPECT_EQ(AddressFamilyOf("fe80::1"), TAddressFamily::IPv6);
  // A zone suffix such as "%lo" and a leading space are refused too: the whole text must be an
  // address.
  for (const char* text : {"localhost", "", "1.2.3", "::1%lo", " 127.0.0.1"})
    EXPECT_EQ(AddressFamilyOf(text), TAddressFamily::None) << text;
  // An IPv6 address gets brackets because its own colons would run into the one before the port:
  // ":::10162" could not be split with certainty.
  EXPECT_EQ(EndpointText("0.0.0.0", 162), "0.0.0.0:162");
  EXPECT_EQ(EndpointText("::", 10162), "[::]:10162");
}

}  // namespace
