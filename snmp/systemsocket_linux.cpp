#include "snmp/systemsocket.h"

#include <unistd.h>

#include <cerrno>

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

TSocketFailure LastSocketFailure() {
  const int code = errno;
  switch (code) {
    case EACCES:
    case EPERM:
      return {TSocketError::PermissionDenied, code};
    case EADDRINUSE:
      return {TSocketError::AddressInUse, code};
    case EADDRNOTAVAIL:
      return {TSocketError::AddressNotAvailable, code};
    case EAFNOSUPPORT:
      return {TSocketError::FamilyNotSupported, code};
    default:
      return {TSocketError::Other, code};
  }
}
