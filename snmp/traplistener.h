// The trap listener: one UDP socket on an address and port of the machine, and the record it
// decodes every datagram into.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "snmp/snmprec.h"
#include "snmp/udpsocket.h"

// What one receive of the listener came to.
enum class TListenResult : uint8_t {
  Decoded,          // a datagram that decoded: Reply holds the message
  NotDecoded,       // a datagram that did not: Reply.Failure says why
  EmptyDatagram,    // a datagram of no octets
  DatagramTooLong,  // a datagram longer than the socket delivers whole
  NothingWaiting,   // nothing arrived within the wait
};

class TTrapListener {
 public:
  // Listens on Address, an IPv4 or IPv6 literal, and Port (0: a free one the system chooses) from
  // the first receive on.
  TTrapListener(std::string Address, uint16_t Port);
  TTrapListener(const TTrapListener&) = delete;
  TTrapListener& operator=(const TTrapListener&) = delete;

  // Binds the socket while it is not bound (a failure is tried again by the next call; the
  // socket's BindFailure tells it), waits at most WaitMs for one datagram (0: only what is
  // already waiting) and decodes it into Reply, which is reset first.
  TListenResult Receive(int32_t WaitMs);

  const std::string& Address() const { return FAddress; }
  // The port asked for; the socket's LocalPort is the one bound.
  uint16_t Port() const { return FPort; }
  TUdpSocket& Socket() { return FSocket; }
  const TUdpSocket& Socket() const { return FSocket; }
  TSNMPRec& Reply() { return FReply; }
  const TSNMPRec& Reply() const { return FReply; }
  // Sender of the last datagram, also of one that was empty or too long; "0.0.0.0" after a
  // receive that took nothing, empty before the first.
  const std::string& HostIP() const { return FHostIP; }
  // The octets the last receive delivered: a datagram, its first part when it was too long, or
  // nothing. Valid until the next receive.
  std::string_view Datagram() const { return FSocket.Taken().Bytes; }

 private:
  std::string FAddress;
  uint16_t FPort;
  TSNMPRec FReply;
  TUdpSocket FSocket;  // after the record: the thread it drains with goes first
  std::string FHostIP;
};
