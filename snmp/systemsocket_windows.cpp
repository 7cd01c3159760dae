#include "snmp/systemsocket.h"

namespace {

// Winsock is readied once and kept until the process ends: sockets may be made from any thread,
// and a WSACleanup while another thread still reads would pull the library from under it.
int StartupResult() {
  static const int result = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  return result;
}

}  // namespace

bool StartSocketLibrary() {
  const int result = StartupResult();
  if (result != 0) WSASetLastError(result);
  return result == 0;
}

TSystemSocket OpenDatagramSocket(int Family, int ReceiveBufferSize) {
  const SOCKET s = WSASocketW(Family, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return NoSystemSocket;
  // Without this another program could bind the same port with SO_REUSEADDR and take the traps.
  BOOL on = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  int size = ReceiveBufferSize;
  if (size > 0) setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
  if (Family == AF_INET6) setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&on), sizeof on);
  return static_cast<TSystemSocket>(s);
}

void CloseSystemSocket(TSystemSocket Socket) {
  if (Socket != NoSystemSocket) closesocket(static_cast<SOCKET>(Socket));
}

TSocketFailure LastSocketFailure() {
  const int code = WSAGetLastError();
  switch (code) {
    case WSAEACCES:
      return {TSocketError::PermissionDenied, code};
    case WSAEADDRINUSE:
      return {TSocketError::AddressInUse, code};
    case WSAEADDRNOTAVAIL:
      return {TSocketError::AddressNotAvailable, code};
    case WSAEAFNOSUPPORT:
      return {TSocketError::FamilyNotSupported, code};
    case WSANOTINITIALISED:
    case WSASYSNOTREADY:
    case WSAVERNOTSUPPORTED:
      return {TSocketError::NoSocketLibrary, code};
    default:
      return {TSocketError::Other, code};
  }
}
