#include "udpsocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// The Winsock code for a getaddrinfo failure, as the Windows resolver reports the same cases.
int ResolverError(int eai) {
  switch (eai) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
      return WSAHOST_NOT_FOUND;
    case EAI_SERVICE:
      return WSATYPE_NOT_FOUND;
    case EAI_FAMILY:
      return WSAEAFNOSUPPORT;
    case EAI_SOCKTYPE:
      return WSAESOCKTNOSUPPORT;
    case EAI_BADFLAGS:
      return WSAEINVAL;
    case EAI_MEMORY:
      return WSA_NOT_ENOUGH_MEMORY;
    case EAI_AGAIN:
      return WSATRY_AGAIN;
    case EAI_SYSTEM:
      return WinsockError(errno);
    default:
      return WSANO_RECOVERY;
  }
}

bool AllDigits(const std::string& s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The port text as a decimal number: digits are taken as they are, anything else is looked up in
// the local services table only (never over the network). Empty when the text names no port.
std::string NumericPort(const std::string& port) {
  if (port.empty()) return "0";
  if (AllDigits(port)) {
    // getaddrinfo would wrap 65536 round to port 0 and bind a port nobody asked for.
    uint32_t value = 0;
    for (char c : port) {
      value = value * 10 + static_cast<uint32_t>(c - '0');
      if (value > 65535) return {};
    }
    return std::to_string(value);
  }
  servent entry{};
  servent* found = nullptr;
  char scratch[1024];
  if (getservbyname_r(port.c_str(), "udp", &entry, scratch, sizeof scratch, &found) != 0 || found == nullptr) {
    return {};
  }
  return std::to_string(ntohs(static_cast<uint16_t>(found->s_port)));
}

// The address family of the first socket: taken from the literal itself, so that "0.0.0.0" gives
// an IPv4 socket and "::" an IPv6 one.
int FamilyOfLiteral(const std::string& ip) {
  unsigned char probe[sizeof(in6_addr)];
  if (inet_pton(AF_INET, ip.c_str(), probe) == 1) return AF_INET;
  if (inet_pton(AF_INET6, ip.c_str(), probe) == 1) return AF_INET6;
  return AF_UNSPEC;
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

struct FreeAddrInfo {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

int WinsockError(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return 0;
    case ENOMEM:
      return WSA_NOT_ENOUGH_MEMORY;
    case EINTR:
      return WSAEINTR;
    case EBADF:
      return WSAEBADF;
    case EACCES:
    case EPERM:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    case EMFILE:
    case ENFILE:
      return WSAEMFILE;
    case EAGAIN:
      return WSAEWOULDBLOCK;
    case EINPROGRESS:
      return WSAEINPROGRESS;
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case EPROTONOSUPPORT:
      return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
      return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
      return WSAEOPNOTSUPP;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return WSAENETDOWN;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ECONNRESET:
      return WSAECONNRESET;
    case ENOBUFS:
      return WSAENOBUFS;
    case ENOTCONN:
      return WSAENOTCONN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    default:
      return errnoValue;
  }
}

TSocketBase::TSocketBase() = default;

TSocketBase::~TSocketBase() {
  if (FSocket >= 0) close(FSocket);
}

bool TSocketBase::CreateSocket(int family) {
  FSocket = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (FSocket < 0) return false;
  // The forced size needs CAP_NET_ADMIN; without it the plain request is capped by rmem_max.
  int size = RecvBufferSize;
  if (setsockopt(FSocket, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
    setsockopt(FSocket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  if (family == AF_INET6) {
    // One family per socket, as on Windows: an IPv6 socket does not take IPv4 traffic.
    int on = 1;
    setsockopt(FSocket, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  }
  FRecvBuffer.resize(MaxDatagramSize);
  return true;
}

void TSocketBase::Bind(const std::string& ip, const std::string& port) {
  FLastError = 0;
  // The system refuses a second bind of a bound socket with EINVAL; answering so here spares the
  // resolution and the system call on every poll.
  if (FBound) {
    FLastError = WSAEINVAL;
    return;
  }
  if (FSocket < 0 && Family == TSocketFamily::SF_Any && ip == "0.0.0.0" && port == "0") return;

  const int family = (FSocket < 0 && Family == TSocketFamily::SF_Any) ? FamilyOfLiteral(ip) : FamilyOf(Family);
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
  std::unique_ptr<addrinfo, FreeAddrInfo> list(found);
  const addrinfo* chosen = list.get();
  if (PreferIP4) {
    for (const addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
      if (a->ai_family == AF_INET) {
        chosen = a;
        break;
      }
    }
  }

  if (FSocket < 0 && !CreateSocket(chosen->ai_family)) {
    FLastError = FLastBindError = WinsockError(errno);
    return;
  }
  if (bind(FSocket, chosen->ai_addr, chosen->ai_addrlen) != 0) {
    FLastError = FLastBindError = WinsockError(errno);
    return;
  }
  FBound = true;
  FLastBindError = 0;
  FLocalSinLen = sizeof FLocalSin;
  if (getsockname(FSocket, reinterpret_cast<sockaddr*>(&FLocalSin), &FLocalSinLen) != 0) FLocalSinLen = 0;
}

// One non-blocking read of the head datagram into the reused buffer. MSG_TRUNC makes the count
// the datagram's real length, so a datagram longer than the buffer is noticed.
int TSocketBase::ReceiveInto() {
  FRemoteSinLen = sizeof FRemoteSin;
  const ssize_t n = recvfrom(FSocket, FRecvBuffer.data(), FRecvBuffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                             reinterpret_cast<sockaddr*>(&FRemoteSin), &FRemoteSinLen);
  return static_cast<int>(n);
}

// A queued datagram is read at once, without the wait: one system call per datagram while the
// queue holds any. Only an empty queue leads to poll(), and one more read after it also takes a
// datagram that arrived just as the wait ended. The zero-length sleep that Winsock code does
// before the read serves nothing here: poll() gives up the processor whenever there is a wait.
std::string TSocketBase::RecvPacket(int32_t timeoutMs) {
  FLastError = 0;
  if (FSocket < 0) {
    // No system socket (nothing bound yet, or it could not be created): nothing can arrive, and
    // the wait would fail at once, which counts as a time-out.
    FRemoteSinLen = 0;
    FLastError = WSAETIMEDOUT;
    return {};
  }
  int n = ReceiveInto();
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    pollfd ready{FSocket, POLLIN, 0};
    // Only -1 means no limit; other negative time-outs make a wait that fails at once.
    poll(&ready, 1, timeoutMs == -1 ? -1 : std::max(timeoutMs, 0));
    n = ReceiveInto();
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      FRemoteSinLen = 0;
      FLastError = WSAETIMEDOUT;
      return {};
    }
  }
  if (n < 0) {
    FRemoteSinLen = 0;
    FLastError = WinsockError(errno);
    return {};
  }
  if (n == 0) {
    // An empty datagram is consumed by the read above and reported like "nothing waiting", so it
    // never stays at the head of the queue.
    FLastError = WSAECONNRESET;
    return {};
  }
  if (n > MaxDatagramSize) {
    FLastError = WSAEMSGSIZE;
    n = MaxDatagramSize;
  }
  return std::string(FRecvBuffer.data(), static_cast<size_t>(n));
}

std::string TSocketBase::GetRemoteSinIP() const {
  if (FRemoteSinLen == 0) return {};
  char host[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&FRemoteSin), FRemoteSinLen, host, sizeof host, nullptr, 0,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return {};
  }
  return host;
}

namespace {

int PortOf(const sockaddr_storage& sin, socklen_t len) {
  if (len == 0) return 0;
  if (sin.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(sin).sin_port);
  if (sin.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(sin).sin6_port);
  return 0;
}

}  // namespace

int TSocketBase::GetRemoteSinPort() const { return PortOf(FRemoteSin, FRemoteSinLen); }

int TSocketBase::GetLocalSinPort() const { return PortOf(FLocalSin, FLocalSinLen); }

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
