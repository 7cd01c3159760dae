// The socket layer under the trap listener: one UDP socket bound to a numeric address and a port,
// receiving one datagram at a time with a time-out, and sending the answers to what it received.
// Behind the receive, a thread of the socket's own drains the system's queue into the process as
// datagrams arrive. Nothing here raises.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "snmp/datagramqueue.h"
#include "snmp/socketerror.h"
#include "snmp/sockethandle.h"

class TDatagramReader;

enum class TAddressFamily : uint8_t { None, IPv4, IPv6 };

// The family of a numeric address text ("0.0.0.0", "::1"); None for anything else, host names
// included, which are never looked up.
TAddressFamily AddressFamilyOf(const std::string& Text);

// "0.0.0.0:162", "[::]:162": an address and port as messages name them.
std::string EndpointText(const std::string& Address, uint16_t Port);

// Datagrams that arrived but were never delivered, by where they were lost.
struct TDatagramLoss {
  uint64_t System = 0;     // dropped by the system: its receive buffer was full (Winsock tells none)
  uint64_t QueueFull = 0;  // dropped by the process: its queue was full
  uint64_t Total() const { return System + QueueFull; }
};

// What one receive took.
enum class TReceiveResult : uint8_t {
  Datagram,        // a datagram, in Taken()
  EmptyDatagram,   // a datagram of no octets: taken, so that it holds back none behind it
  TooLong,         // longer than MaxDatagramSize: Taken() holds its first part
  NothingArrived,  // nothing within the wait, or nothing can arrive (the socket is not bound)
};

class TUdpSocket {
 public:
  TUdpSocket();
  ~TUdpSocket();
  TUdpSocket(const TUdpSocket&) = delete;
  TUdpSocket& operator=(const TUdpSocket&) = delete;

  // Binds to Address, an IPv4 or IPv6 literal ("0.0.0.0" and "::" for every address of the
  // family), and Port (0: a free one the system chooses). The first call creates the system socket,
  // of the literal's family; a bound socket stays as it is. After a failure (BindFailure) the
  // socket stays open and unbound, and the next call tries again. True once bound.
  bool Bind(const std::string& Address, uint16_t Port);
  bool IsBound() const { return FBound; }
  // Why the last bind failed: Error None before any bind and once bound.
  const TSocketFailure& BindFailure() const { return FBindFailure; }
  // The bound local port (the one the system chose for port 0); 0 when unbound.
  uint16_t LocalPort() const { return FLocalPort; }

  // Takes one datagram, oldest first, waiting at most Wait for one (negative: without limit).
  // The first receive after a successful bind starts the thread that drains the system's queue;
  // from then on datagrams wait in the process, up to QueueMaxDatagrams and QueueMaxBytes.
  TReceiveResult Receive(std::chrono::milliseconds Wait);
  // The datagram the last receive took, with its sender; empty with no sender after
  // NothingArrived. Valid until the next receive.
  const TDatagram& Taken() const { return FTaken; }

  // Sends Bytes as one datagram from the bound socket to Address, a numeric address of the
  // socket's family as Taken() gives a sender's (never a name, which is not looked up), and Port.
  // False when it could not be handed to the system: the socket is not bound, the address is none
  // of its family, or the system refused it (a full send buffer, no route).
  bool SendTo(std::string_view Bytes, const std::string& Address, uint16_t Port);

  // Stops draining the system's queue, after taking what it holds now; later receives deliver
  // what was taken and then find nothing at once.
  void StopReceiving();

  // Datagrams lost so far: dropped by the system while its queue was full, or by the process
  // while its own queue was.
  TDatagramLoss Loss() const;
  // Datagrams taken from the system and not yet received.
  size_t QueuedCount() const { return FQueue.Count(); }

  // The largest datagram delivered whole, read when the first receive starts draining: more than
  // UDP carries, so that only a test that lowers it sees TooLong.
  size_t MaxDatagramSize = 65536;

  // The receive buffer the system is asked for when the socket is made. Linux caps it for an
  // unprivileged process (net.core.rmem_max), which the draining thread makes up for.
  int RecvBufferSize = 8 * 1024 * 1024;
  // Limits of the process's own queue, read when the first receive starts draining.
  size_t QueueMaxDatagrams = TDatagramQueue::DefaultMaxDatagrams;
  size_t QueueMaxBytes = TDatagramQueue::DefaultMaxBytes;

 private:
  TSystemSocket FSocket = NoSystemSocket;
  int FFamily = 0;  // AF_INET or AF_INET6 once the system socket is made
  TSocketFailure FBindFailure;
  bool FBound = false;
  bool FStopped = false;  // StopReceiving was called: nothing more is drained
  uint16_t FLocalPort = 0;
  TDatagramQueue FQueue;
  TDatagram FTaken;                          // the datagram last received
  std::unique_ptr<TDatagramReader> FReader;  // after FQueue, which it fills: destroyed first
};
