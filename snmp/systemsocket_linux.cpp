#include "snmp/systemsocket.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "snmp/socketerrors.h"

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

bool StartSocketLibrary() { return true; }

TSystemSocket OpenDatagramSocket(int Family, int ReceiveBufferSize) {
  const int fd = socket(Family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return NoSystemSocket;
  // The forced size needs CAP_NET_ADMIN; without it the plain request is capped by rmem_max.
  int size = ReceiveBufferSize;
  if (size > 0 && setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  if (Family == AF_INET6) {
    // One family per socket, as on Windows: an IPv6 socket does not take IPv4 traffic.
    int on = 1;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  }
  return fd;
}

void CloseSystemSocket(TSystemSocket Socket) {
  if (Socket != NoSystemSocket) close(static_cast<int>(Socket));
}

int LastSocketError() { return WinsockError(errno); }

// The Winsock code for a getaddrinfo failure, as the Windows resolver reports the same cases.
int ResolverError(int Result) {
  switch (Result) {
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

std::optional<uint16_t> ServicePort(const std::string& Name) {
  servent entry{};
  servent* found = nullptr;
  char scratch[1024];
  if (getservbyname_r(Name.c_str(), "udp", &entry, scratch, sizeof scratch, &found) != 0 || found == nullptr)
    return std::nullopt;
  return ntohs(static_cast<uint16_t>(found->s_port));
}
