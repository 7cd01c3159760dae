// The small socket layer under the trap receiver: a UDP socket over the system's sockets that
// binds to an address text and a port text, receives one datagram at a time with a time-out, and
// records Winsock last-error codes instead of raising. Behind the receive, a thread of the socket's own drains the
// system's queue into the process as datagrams arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "snmp/datagramqueue.h"
#include "snmp/socketerrors.h"
#include "snmp/systemsocket.h"

class TDatagramReader;

// The family of a numeric address text: AF_INET for an IPv4 literal ("0.0.0.0"), AF_INET6 for an
// IPv6 one ("::"), AF_UNSPEC for anything else, host names included (never looked up).
int AddressFamilyOf(const std::string& Text);

// Settings and endpoint texts shared by network clients. Plain fields with the property names.
class TNetClient {
 public:
  std::string TargetHost = "127.0.0.1";
  std::string TargetPort = "0";
  std::string IPInterface = "0.0.0.0";
  int32_t Timeout = 5000;  // milliseconds
  std::string UserName;
  std::string Password;
};

// Datagrams that arrived but were never delivered, by where they were lost.
struct TDatagramLoss {
  uint64_t System = 0;     // dropped by the system: its receive buffer was full (Winsock tells none)
  uint64_t QueueFull = 0;  // dropped by the process: its queue was full
  uint64_t Total() const { return System + QueueFull; }
};

// Address family a socket is created with. SF_Any picks it from the address text at the first bind.
enum class TSocketFamily : uint8_t { SF_Any, SF_IP4, SF_IP6 };

// One system socket, created by the first Bind and closed by the destructor. No operation ever
// raises: each records its outcome in LastError(), 0 on success.
class TSocketBase {
 public:
  TSocketBase();
  virtual ~TSocketBase();
  TSocketBase(const TSocketBase&) = delete;
  TSocketBase& operator=(const TSocketBase&) = delete;

  // Binds to a numeric address text ("0.0.0.0", "::" or a literal of either family; empty means the
  // wildcard) and a port text (a number or a service name from the local services table). Host
  // names are never resolved. The first call creates the system socket; once a bind has succeeded,
  // later calls are refused with WSAEINVAL and the first binding stays. After a failed bind the
  // socket stays open and unbound, and the next call tries again.
  void Bind(const std::string& ip, const std::string& port);

  // Takes one datagram, oldest first, waiting at most timeoutMs milliseconds (-1: no limit; any
  // other negative value: no wait).
  // Returns its bytes with LastError() 0, or what was delivered (normally nothing) with a non-zero
  // code: WSAETIMEDOUT when nothing arrived, WSAECONNRESET for an empty datagram (which is consumed
  // so that it holds nothing back), WSAEMSGSIZE for a datagram longer than 65536 bytes (its first
  // 65536 bytes are returned).
  // The first receive after a successful bind starts the thread that drains the system's queue;
  // from then on datagrams wait in the process, up to QueueMaxDatagrams and QueueMaxBytes.
  std::string RecvPacket(int32_t timeoutMs);

  // Stops draining the system's queue, after taking what it holds now; later receives deliver
  // what was taken and then report a time-out at once.
  void StopReceiving();

  // Datagrams lost so far: dropped by the system while its queue was full, or by the process
  // while its own queue was.
  TDatagramLoss Loss() const;
  // Datagrams taken from the system and not yet received.
  size_t QueuedCount() const { return FQueue.Count(); }

  int LastError() const { return FLastError; }

  // Numeric address text of the last received datagram's sender; empty when there is none.
  std::string GetRemoteSinIP() const;
  // Port of the last received datagram's sender; 0 when there is none.
  int GetRemoteSinPort() const;
  // The bound local port (bind port "0" and read the one the system chose); 0 when unbound.
  int GetLocalSinPort() const;

  bool IsBound() const { return FBound; }
  // Code of the last bind that went to the system or failed to resolve; 0 once bound.
  int LastBindError() const { return FLastBindError; }
  // A short reason a person understands, e.g. "permission denied" or "address in use".
  static std::string GetErrorDesc(int code);

  // The largest datagram delivered; anything longer is reported as WSAEMSGSIZE.
  static constexpr int MaxDatagramSize = 65536;

  // The receive buffer the system is asked for at the first bind. Linux caps it for an
  // unprivileged process (net.core.rmem_max), which the draining thread makes up for.
  int RecvBufferSize = 8 * 1024 * 1024;
  // Limits of the process's own queue, read when the first receive starts draining.
  size_t QueueMaxDatagrams = TDatagramQueue::DefaultMaxDatagrams;
  size_t QueueMaxBytes = TDatagramQueue::DefaultMaxBytes;

  TSocketFamily Family = TSocketFamily::SF_Any;
  bool PreferIP4 = true;  // text that resolves to both families takes the IPv4 address

 private:
  TSystemSocket FSocket = NoSystemSocket;
  int FLastError = 0;
  int FLastBindError = 0;
  bool FBound = false;
  bool FStopped = false;  // StopReceiving was called: nothing more is drained
  int FLocalPort = 0;
  std::string FRemoteIP;  // sender of the datagram last received
  int FRemotePort = 0;
  TDatagramQueue FQueue;
  TDatagram FTaken;                          // the datagram last received
  std::unique_ptr<TDatagramReader> FReader;  // after FQueue, which it fills: destroyed first
};

// A datagram socket.
class TUdpSocket : public TSocketBase {};
