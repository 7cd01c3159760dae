// TUdpSocket on real loopback sockets: binding by numeric texts, the refused re-bind, one datagram
// per receive with its sender, time-outs and the empty datagram.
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

struct BindFailureCase {
  const char* name;
  const char* ip;
  const char* port;
  int code;
  const char* reason;
};

class BindFailure : public testing::TestWithParam<BindFailureCase> {};

TEST_P(BindFailure, IsRecordedNeverRaisedAndLeavesTheSocketUnbound) {
  const BindFailureCase& c = GetParam();
  TUdpSocket sock;
  EXPECT_NO_THROW(sock.Bind(c.ip, c.port));
  EXPECT_EQ(sock.LastError(), c.code);
  EXPECT_EQ(sock.LastBindError(), c.code);
  EXPECT_FALSE(sock.IsBound());
  EXPECT_EQ(sock.GetLocalSinPort(), 0);
  EXPECT_EQ(TSocketBase::GetErrorDesc(c.code), c.reason);
  // A receive on the unbound socket is a plain time-out.
  EXPECT_EQ(sock.RecvPacket(1), "");
  EXPECT_EQ(sock.LastError(), WSAETIMEDOUT);
}

INSTANTIATE_TEST_SUITE_P(Texts, BindFailure,
                         testing::Values(
                             // Host names are never resolved: only numeric address texts bind.
                             BindFailureCase{"HostName", "localhost", "0", WSAHOST_NOT_FOUND, "not a numeric address"},
                             BindFailureCase{"UnknownService", "127.0.0.1", "no-such-service", WSATYPE_NOT_FOUND,
                                             "unknown port"},
                             BindFailureCase{"PortOutOfRange", "127.0.0.1", "65536", WSATYPE_NOT_FOUND, "unknown port"},
                             BindFailureCase{"NegativePort", "127.0.0.1", "-1", WSATYPE_NOT_FOUND, "unknown port"}),
                         [](const testing::TestParamInfo<BindFailureCase>& info) { return info.param.name; });

TEST(UdpSocket, WildcardWithPortZeroOnAFreshSocketBindsNothing) {
  TUdpSocket sock;
  sock.Bind("0.0.0.0", "0");
  EXPECT_EQ(sock.LastError(), 0);
  EXPECT_FALSE(sock.IsBound());
  EXPECT_EQ(sock.GetLocalSinPort(), 0);
  EXPECT_EQ(sock.RecvPacket(1), "");
  EXPECT_EQ(sock.LastError(), WSAETIMEDOUT);
}

TEST(UdpSocket, RebindIsRefusedAndTheFirstBindingStays) {
  auto sock = BoundSocket();
  ASSERT_EQ(sock->LastError(), 0);
  ASSERT_TRUE(sock->IsBound());
  const int port = sock->GetLocalSinPort();
  ASSERT_NE(port, 0);

  sock->Bind("127.0.0.1", "0");
  EXPECT_EQ(sock->LastError(), WSAEINVAL);
  EXPECT_EQ(sock->LastBindError(), 0);
  EXPECT_TRUE(sock->IsBound());
  EXPECT_EQ(sock->GetLocalSinPort(), port);

  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(port, "after rebind"));
  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), "after rebind");
  EXPECT_EQ(sock->LastError(), 0);
  EXPECT_EQ(sock->GetRemoteSinIP(), "127.0.0.1");
  EXPECT_EQ(sock->GetRemoteSinPort(), sender.LocalPort());
}

// Only -1 waits without limit; any other negative time-out does not wait at all.
TEST(UdpSocket, TimeOutWithNothingWaiting) {
  auto sock = BoundSocket();
  for (const int32_t timeout : {1, 0, -2, -1000, INT32_MIN}) {
    SCOPED_TRACE(timeout);
    auto receive = std::async(std::launch::async, [&sock, timeout] { return sock->RecvPacket(timeout); });
    if (receive.wait_for(std::chrono::milliseconds(kEventWaitMs)) != std::future_status::ready) {
      TLoopbackSender().Send(sock->GetLocalSinPort(), "wake");  // frees the receive that hangs
      ADD_FAILURE() << "the receive waited without limit";
    }
    EXPECT_EQ(receive.get(), "");
    EXPECT_EQ(sock->LastError(), WSAETIMEDOUT);
    EXPECT_EQ(sock->GetRemoteSinIP(), "");
    EXPECT_EQ(sock->GetRemoteSinPort(), 0);
  }
}

TEST(UdpSocket, OneDatagramPerReceiveOldestFirstAndAnEmptyOneHoldsNothingBack) {
  auto sock = BoundSocket();
  const int port = sock->GetLocalSinPort();
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(port, "one"));
  ASSERT_TRUE(sender.Send(port, ""));
  ASSERT_TRUE(sender.Send(port, std::string("t\0o", 3)));

  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), "one");
  EXPECT_EQ(sock->LastError(), 0);
  // The empty datagram is consumed and reported; the next receive gets what followed it.
  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), "");
  EXPECT_EQ(sock->LastError(), WSAECONNRESET);
  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), std::string("t\0o", 3));
  EXPECT_EQ(sock->LastError(), 0);
  EXPECT_EQ(sock->RecvPacket(1), "");
  EXPECT_EQ(sock->LastError(), WSAETIMEDOUT);
}

TEST(UdpSocket, LargestIPv4DatagramArrivesWhole) {
  auto sock = BoundSocket();
  std::string big(65507, '\0');  // 65535 less the IPv4 and UDP headers
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 256);
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(sock->GetLocalSinPort(), big));
  const std::string got = sock->RecvPacket(kEventWaitMs);
  EXPECT_EQ(sock->LastError(), 0);
  EXPECT_EQ(got.size(), big.size());
  EXPECT_TRUE(got == big);
}

TEST(UdpSocket, EmptyAddressTextBindsTheIPv4WildcardFirst) {
  auto sock = BoundSocket("");
  ASSERT_TRUE(sock->IsBound());
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(sock->GetLocalSinPort(), "v4"));
  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), "v4");
  EXPECT_EQ(sock->GetRemoteSinIP(), "127.0.0.1");
}

TEST(UdpSocket, IPv6LiteralGivesAnIPv6SocketWithNumericSenderText) {
  auto sock = BoundSocket("::1");
  if (sock->LastError() == WSAEADDRNOTAVAIL || sock->LastError() == WSAEAFNOSUPPORT) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  ASSERT_TRUE(sock->IsBound());
  TLoopbackSender sender(AF_INET6);
  ASSERT_TRUE(sender.Send(sock->GetLocalSinPort(), "v6"));
  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), "v6");
  EXPECT_EQ(sock->GetRemoteSinIP(), "::1");
}

TEST(UdpSocket, IPv6WildcardSocketTakesNoIPv4Traffic) {
  auto sock = BoundSocket("::");
  if (!sock->IsBound()) GTEST_SKIP() << "no IPv6 here";
  const int port = sock->GetLocalSinPort();
  TLoopbackSender v4;
  TLoopbackSender v6(AF_INET6);
  ASSERT_TRUE(v4.Send(port, "v4"));  // would arrive first on a dual-stack socket
  ASSERT_TRUE(v6.Send(port, "v6"));
  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), "v6");
  EXPECT_EQ(sock->GetRemoteSinIP(), "::1");
}

TEST(UdpSocket, PortHeldElsewhereFailsThenBindsOnceReleased) {
  auto holder = BoundSocket();
  const std::string port = std::to_string(holder->GetLocalSinPort());
  TUdpSocket sock;
  sock.Bind("127.0.0.1", port);
  EXPECT_EQ(sock.LastError(), WSAEADDRINUSE);
  EXPECT_EQ(TSocketBase::GetErrorDesc(sock.LastBindError()), "address in use");
  EXPECT_FALSE(sock.IsBound());

  holder.reset();  // destruction closes the system socket and frees the port
  sock.Bind("127.0.0.1", port);
  EXPECT_EQ(sock.LastError(), 0);
  EXPECT_EQ(sock.LastBindError(), 0);
  EXPECT_TRUE(sock.IsBound());
  EXPECT_EQ(std::to_string(sock.GetLocalSinPort()), port);
}

TEST(UdpSocket, StopReceivingDeliversWhatHadArrivedThenAnswersAtOnce) {
  auto sock = BoundSocket();
  EXPECT_EQ(sock->RecvPacket(0), "");  // the first receive starts the draining
  TLoopbackSender sender;
  ASSERT_TRUE(sender.Send(sock->GetLocalSinPort(), "one"));
  ASSERT_TRUE(sender.Send(sock->GetLocalSinPort(), "two"));
  sock->StopReceiving();
  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), "one");
  EXPECT_EQ(sock->RecvPacket(kEventWaitMs), "two");
  EXPECT_EQ(sock->GetRemoteSinPort(), sender.LocalPort());

  // Nothing is drained any more, and even a receive without a time limit ends at once.
  ASSERT_TRUE(sender.Send(sock->GetLocalSinPort(), "three"));
  auto receive = std::async(std::launch::async, [&sock] { return sock->RecvPacket(-1); });
  ASSERT_EQ(receive.wait_for(std::chrono::milliseconds(kEventWaitMs)), std::future_status::ready);
  EXPECT_EQ(receive.get(), "");
  EXPECT_EQ(sock->LastError(), WSAETIMEDOUT);
}

}  // namespace
