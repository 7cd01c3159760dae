#include "snmp/udpsocket.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "snmp/datagramreader.h"
#include "snmp/netutil.h"

namespace {

// The port text as a decimal number: digits are taken as they are, anything else is looked up in
// the local services table only (never over the network). Empty when the text names no port.
std::string NumericPort(const std::string& port) {
  if (port.empty()) return "0";
  if (const std::optional<uint16_t> number = ParsePortNumber(port)) return std::to_string(*number);
  // Digits beyond 65535: getaddrinfo would wrap them round and bind a port nobody asked for.
  if (port.find_first_not_of("0123456789") == std::string::npos) return {};
  const std::optional<uint16_t> service = ServicePort(port);
  return service ? std::to_string(*service) : std::string();
}

int FamilyOf(TSocketFamily family) {
  switch (family) {
    case TSocketFamily::SF_IP4:
      return AF_INET;
    case TSocketFamily::SF_IP6:
      return AF_INET6;
    case TSocketFamily::SF_Any:
      break;
  }
  return AF_UNSPEC;
}

}  // namespace

int AddressFamilyOf(const std::string& Text) {
  StartSocketLibrary();  // Winsock answers nothing before it is started
  unsigned char probe[sizeof(in6_addr)];
  if (inet_pton(AF_INET, Text.c_str(), probe) == 1) return AF_INET;
  if (inet_pton(AF_INET6, Text.c_str(), probe) == 1) return AF_INET6;
  return AF_UNSPEC;
}

TSocketBase::TSocketBase() = default;

TSocketBase::~TSocketBase() {
  FReader.reset();  // the thread reads the socket until it is joined
  CloseSystemSocket(FSocket);
}

void TSocketBase::Bind(const std::string& ip, const std::string& port) {
  FLastError = 0;
  // The system refuses a second bind of a bound socket with EINVAL; answering so here spares the
  // resolution and the system call on every poll.
  if (FBound) {
    FLastError = WSAEINVAL;
    return;
  }
  if (FSocket == NoSystemSocket && Family == TSocketFamily::SF_Any && ip == "0.0.0.0" && port == "0") return;
  if (!StartSocketLibrary()) {
    FLastError = FLastBindError = LastSocketError();
    return;
  }

  // The family of the first socket is taken from the literal itself, so that "0.0.0.0" gives an
  // IPv4 socket and "::" an IPv6 one.
  const int family =
      (FSocket == NoSystemSocket && Family == TSocketFamily::SF_Any) ? AddressFamilyOf(ip) : FamilyOf(Family);
  const std::string service = NumericPort(port);
  if (service.empty()) {
    FLastError = FLastBindError = WSATYPE_NOT_FOUND;
    return;
  }
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  const int eai = getaddrinfo(ip.empty() ? nullptr : ip.c_str(), service.c_str(), &hints, &found);
  if (eai != 0) {
    FLastError = FLastBindError = ResolverError(eai);
    return;
  }
  const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, &freeaddrinfo);
  const addrinfo* chosen = list.get();
  if (PreferIP4) {
    for (const addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
      if (a->ai_family == AF_INET) {
        chosen = a;
        break;
      }
    }
  }

  if (FSocket == NoSystemSocket) {
    FSocket = OpenDatagramSocket(chosen->ai_family, RecvBufferSize);
    if (FSocket == NoSystemSocket) {
      FLastError = FLastBindError = LastSocketError();
      return;
    }
  }
  if (bind(FSocket, chosen->ai_addr, static_cast<int>(chosen->ai_addrlen)) != 0) {
    FLastError = FLastBindError = LastSocketError();
    return;
  }
  FBound = true;
  FLastBindError = 0;
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(FSocket, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
    if (local.ss_family == AF_INET)
      FLocalPort = ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port);
    else if (local.ss_family == AF_INET6)
      FLocalPort = ntohs(reinterpret_cast<const sockaddr_in6&>(local).sin6_port);
  }
}

// Datagrams come from the process's queue, which the draining thread fills as they arrive, so
// nothing here waits on the system: a queued datagram is taken at once, and only an empty queue
// waits, for the thread to bring one.
std::string TSocketBase::RecvPacket(int32_t timeoutMs) {
  FLastError = 0;
  FRemoteIP.clear();
  FRemotePort = 0;
  if (FSocket == NoSystemSocket) {
    // No system socket (nothing bound yet, or it could not be created): nothing can arrive, and
    // the wait would fail at once, which counts as a time-out.
    FLastError = WSAETIMEDOUT;
    return {};
  }
  if (FBound && !FReader && !FStopped) {
    FQueue.SetLimits(QueueMaxDatagrams, QueueMaxBytes);
    FReader = std::make_unique<TDatagramReader>(FSocket, MaxDatagramSize, FQueue);
  }
  // Only -1 means no limit; other negative time-outs make a wait that ends at once.
  const auto wait = std::chrono::milliseconds(timeoutMs == -1 ? -1 : std::max(timeoutMs, 0));
  if (!FQueue.Take(FTaken, wait)) {
    FLastError = WSAETIMEDOUT;
    return {};
  }
  FRemoteIP = FTaken.SenderIP;
  FRemotePort = FTaken.SenderPort;
  if (FTaken.Bytes.empty()) {
    // An empty datagram is consumed and reported like "nothing waiting", so it never stays at
    // the head of the queue.
    FLastError = WSAECONNRESET;
  } else if (FTaken.Truncated) {
    FLastError = WSAEMSGSIZE;
  }
  // A copy, so that the storage the draining thread filled goes back to it with the next take.
  return FTaken.Bytes;
}

void TSocketBase::StopReceiving() {
  FStopped = true;
  if (FReader) FReader->Stop(true);
  FQueue.Close();
}

TDatagramLoss TSocketBase::Loss() const { return {FReader ? FReader->SystemDropCount() : 0, FQueue.DroppedCount()}; }

std::string TSocketBase::GetRemoteSinIP() const { return FRemoteIP; }

int TSocketBase::GetRemoteSinPort() const { return FRemotePort; }

int TSocketBase::GetLocalSinPort() const { return FLocalPort; }

std::string TSocketBase::GetErrorDesc(int code) {
  switch (code) {
    case 0:
      return "no error";
    case WSA_NOT_ENOUGH_MEMORY:
      return "out of memory";
    case WSAEINTR:
      return "interrupted";
    case WSAEBADF:
    case WSAENOTSOCK:
      return "no socket";
    case WSAEACCES:
      return "permission denied";
    case WSAEFAULT:
      return "bad address";
    case WSAEINVAL:
      return "invalid argument";
    case WSAEMFILE:
      return "too many open sockets";
    case WSAEWOULDBLOCK:
    case WSAEINPROGRESS:
      return "operation would block";
    case WSAEMSGSIZE:
      return "datagram too long";
    case WSAEPROTONOSUPPORT:
    case WSAESOCKTNOSUPPORT:
    case WSAEOPNOTSUPP:
      return "not supported";
    case WSAEAFNOSUPPORT:
      return "address family not supported";
    case WSAEADDRINUSE:
      return "address in use";
    case WSAEADDRNOTAVAIL:
      return "address not available";
    case WSAENETDOWN:
      return "network is down";
    case WSAENETUNREACH:
      return "network unreachable";
    case WSAECONNRESET:
      return "nothing waiting";
    case WSAENOBUFS:
      return "no buffer space";
    case WSAENOTCONN:
      return "not connected";
    case WSAETIMEDOUT:
      return "timed out";
    case WSAECONNREFUSED:
      return "connection refused";
    case WSAEHOSTUNREACH:
      return "host unreachable";
    case WSATYPE_NOT_FOUND:
      return "unknown port";
    case WSAHOST_NOT_FOUND:
      return "not a numeric address";
    case WSATRY_AGAIN:
      return "try again";
    case WSANO_RECOVERY:
      return "address lookup failed";
    default:
      return "error " + std::to_string(code);
  }
}
