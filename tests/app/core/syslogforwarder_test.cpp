// The syslog forwarder over loopback sockets: a datagram a message over UDP, octet counting over
// TCP, messages kept while a TCP receiver is away and counted lost past the queue.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "app/core/syslogforwarder.h"
#include "support/eventwait.h"

namespace {

// A socket of ours on 127.0.0.1 with a port the system chose.
class TLoopbackSocket {
 public:
  // The address is zeroed, so bind asks for port 0 and the system picks a free one; getsockname
  // then reads it back, in network order, for Port().
  explicit TLoopbackSocket(int Type) : FFd(socket(AF_INET, Type | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(FFd, reinterpret_cast<sockaddr*>(&address), &size);
    FPort = ntohs(address.sin_port);
    // Once it listens, the system completes connections by itself, so a sender can connect before
    // the test calls accept.
    if (Type == SOCK_STREAM) listen(FFd, 4);
  }
  ~TLoopbackSocket() { close(FFd); }
  int Fd() const { return FFd; }
  uint16_t Port() const { return FPort; }

  // What arrives within the event wait, read until Done holds for it.
  template <typename TDone>
  std::string ReadUntil(int Fd, TDone Done) const {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + kEventWait;
    while (!Done(got) && std::chrono::steady_clock::now() < deadline) {
      pollfd wanted{Fd, POLLIN, 0};
      // Waking at least every 100 ms lets the loop look at the deadline again when nothing
      // arrives.
      if (poll(&wanted, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = recv(Fd, buffer, sizeof buffer, 0);
      // An error or a closed TCP connection ends the wait early, and the caller's comparison then
      // fails on what was read so far.
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
      if (Done(got)) break;
      got += '|';  // between datagrams
    }
    return got;
  }

 private:
  int FFd;
  uint16_t FPort = 0;
};

TEST(SyslogForwarder, ADatagramAMessageOverUdp) {
  TLoopbackSocket receiver(SOCK_DGRAM);
  TSyslogForwarder forwarder({false, "127.0.0.1", receiver.Port()});
  EXPECT_EQ(forwarder.Destination(), "udp 127.0.0.1:" + std::to_string(receiver.Port()));
  forwarder.Send("<13>1 - - - - - - one");
  forwarder.Send("<13>1 - - - - - - two");
  // One recv takes one datagram, so the single bar in the expected text shows that the two
  // messages came apart.
  EXPECT_EQ(receiver.ReadUntil(receiver.Fd(), [](const std::string& got) { return got.ends_with("two"); }),
            "<13>1 - - - - - - one|<13>1 - - - - - - two");
  // The datagram can be read here before the forwarder has counted it, so the count is waited for.
  EXPECT_TRUE(WaitUntil([&] { return forwarder.Sent() == 2; }));
}

TEST(SyslogForwarder, MessagesWaitForATcpReceiverThatIsAwayAndThosePastTheQueueAreLost) {
  uint16_t port = 0;
  {
    TLoopbackSocket probe(SOCK_STREAM);
    port = probe.Port();
  }  // nobody listens there now
  TSyslogForwarder forwarder({true, "127.0.0.1", port}, 3);
  // Nothing can be delivered, so of five messages three stay queued and two are lost.
  for (const char* text : {"a", "bb", "ccc", "dddd", "eeeee"}) forwarder.Send(text);
  EXPECT_EQ(forwarder.Lost(), 2u) << "the queue holds three";
  std::vector<std::string> notices;
  ASSERT_TRUE(WaitUntil([&] {
    // The notices may come in separate batches, so each try adds to those already taken.
    for (auto& notice : forwarder.TakeNotices()) notices.push_back(notice);
    return notices.size() >= 2;
  }));
  const std::string destination = "syslog tcp 127.0.0.1:" + std::to_string(port);
  // After the shared destination, "2" sorts before "c", which puts the loss first.
  std::sort(notices.begin(), notices.end());  // told by two threads
  EXPECT_EQ(notices[0], destination + ": 2 messages lost (2 in all)");
  EXPECT_TRUE(notices[1].starts_with(destination + ": cannot connect: ")) << notices[1];
}

TEST(SyslogForwarder, OctetCountingOverTcp) {
  TLoopbackSocket listener(SOCK_STREAM);
  TSyslogForwarder forwarder({true, "127.0.0.1", listener.Port()});
  forwarder.Send("<13>1 - - - - - - \xEF\xBB\xBFone");
  forwarder.Send("two words");
  const int connection = accept(listener.Fd(), nullptr, nullptr);
  ASSERT_GE(connection, 0);
  const std::string got = listener.ReadUntil(connection, [](const std::string& got) {
    // TCP keeps no message bounds: a read may end anywhere, even inside "two words", so the bars
    // are dropped before comparing.
    std::string joined;
    for (const char c : got)
      if (c != '|') joined += c;
    return joined.ends_with("two words");
  });
  std::string joined;
  for (const char c : got)
    if (c != '|') joined += c;
  // The first count is in octets: 18 for the header with its last space, 3 for the byte order mark
  // and 3 for "one" make 24. The next count, 9, follows with nothing between.
  EXPECT_EQ(joined, "24 <13>1 - - - - - - \xEF\xBB\xBFone9 two words");
  close(connection);
}

}  // namespace
