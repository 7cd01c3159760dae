// Where a rule forwards syslog messages: a UDP or TCP destination, its address found once when it
// is made, and a send that waits at most a given time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TForwardSocket {
 public:
  // Host is a numeric IPv4 or IPv6 address, or a name, which is looked up now, once (the first
  // address it has is kept). Throws std::runtime_error when it cannot be.
  TForwardSocket(const std::string& Host, uint16_t Port, bool Tcp);
  ~TForwardSocket();
  TForwardSocket(const TForwardSocket&) = delete;
  TForwardSocket& operator=(const TForwardSocket&) = delete;

  // Sends Octets whole: as one datagram (UDP), or over the connection, connecting first when
  // there is none (TCP), waiting at most Timeout in all. Empty when sent, else why not; a TCP
  // connection that failed is closed, and the next send connects anew.
  std::string Send(std::string_view Octets, std::chrono::milliseconds Timeout);
  // "udp 192.0.2.10:514", "tcp [2001:db8::1]:514".
  const std::string& Destination() const { return FDestination; }

 private:
  struct TSystem;
  std::unique_ptr<TSystem> FSystem;
  std::string FDestination;
};
