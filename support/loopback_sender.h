// A plain datagram sender on the loopback interface, for tests and benchmarks that feed a
// receiving socket real traffic. It never leaves the machine: it only sends to 127.0.0.1 or ::1.
#pragma once

#include <string>

#include "snmp/systemsocket.h"

class TLoopbackSender {
 public:
  explicit TLoopbackSender(int family = AF_INET) : FFamily(family) {
    if (StartSocketLibrary()) FSocket = OpenDatagramSocket(family, 0);
  }
  ~TLoopbackSender() { CloseSystemSocket(FSocket); }
  TLoopbackSender(const TLoopbackSender&) = delete;
  TLoopbackSender& operator=(const TLoopbackSender&) = delete;

  // Sends one datagram to the loopback address at port; true when the system took all of it.
  bool Send(int port, const std::string& data) const {
    sockaddr_storage to{};
    int len = 0;
    if (FFamily == AF_INET6) {
      auto& sin6 = reinterpret_cast<sockaddr_in6&>(to);
      sin6.sin6_family = AF_INET6;
      sin6.sin6_addr = in6addr_loopback;
      sin6.sin6_port = htons(static_cast<uint16_t>(port));
      len = sizeof sin6;
    } else {
      auto& sin = reinterpret_cast<sockaddr_in&>(to);
      sin.sin_family = AF_INET;
      sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      sin.sin_port = htons(static_cast<uint16_t>(port));
      len = sizeof sin;
    }
    // Written once for both systems' signatures, as the program's own answers are
    // (TUdpSocket::SendTo).
    const auto sent =
        sendto(FSocket, data.data(), static_cast<int>(data.size()), 0, reinterpret_cast<const sockaddr*>(&to), len);
    return sent >= 0 && static_cast<size_t>(sent) == data.size();
  }

  // The port the system gave the sender at its first send; 0 before it.
  int LocalPort() const {
    sockaddr_storage self{};
    socklen_t len = sizeof self;
    if (getsockname(FSocket, reinterpret_cast<sockaddr*>(&self), &len) != 0) return 0;
    if (self.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(self).sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in&>(self).sin_port);
  }

 private:
  int FFamily;
  TSystemSocket FSocket = NoSystemSocket;
};
