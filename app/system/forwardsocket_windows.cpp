/*
 * Sends syslog messages to one fixed destination through Winsock, on a non-blocking socket. Each
 * object holds a Winsock start from its constructor to its destructor, and the address is resolved
 * once in between. Send opens and connects the socket when there is none, then writes until all
 * octets are taken, with one deadline over both steps. A failure closes the socket, and the next
 * Send begins with a new one.
 */
#include "app/system/forwardsocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <stdexcept>

#include "app/system/systemerror.h"

struct TForwardSocket::TSystem {
  sockaddr_storage Address{};
  int Length = 0;
  bool Tcp = false;
  SOCKET Socket = INVALID_SOCKET;

  // Resetting to INVALID_SOCKET makes a second call harmless and tells Send to open a new socket.
  void Close() {
    if (Socket != INVALID_SOCKET) closesocket(Socket);
    Socket = INVALID_SOCKET;
  }
};

namespace {

using TDeadline = std::chrono::steady_clock::time_point;

// Held at 0 once the deadline has passed, since a negative timeout would make WSAPoll wait without
// end.
int MillisecondsLeft(TDeadline Deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// False when the time runs out, when the poll fails, and when the socket reports some other event
// without being writable.
bool WaitWritable(SOCKET Socket, TDeadline Deadline) {
  WSAPOLLFD wanted{Socket, POLLWRNORM, 0};
  return WSAPoll(&wanted, 1, MillisecondsLeft(Deadline)) > 0 && (wanted.revents & POLLWRNORM) != 0;
}

// Ports are stored in network byte order, so ntohs is needed before printing: 514 is held as the
// octets 02 02, but 6514 as 19 72.
std::string EndpointOf(const sockaddr_storage& Address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (Address.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(Address);
    inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]:" + std::to_string(ntohs(a.sin6_port));
  }
  const auto& a = reinterpret_cast<const sockaddr_in&>(Address);
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

}  // namespace

TForwardSocket::TForwardSocket(const std::string& Host, uint16_t Port, bool Tcp)
    : FSystem(std::make_unique<TSystem>()) {
  // Counted by Winsock: one start for each destination, one clean-up at its end.
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("cannot start Winsock");
  addrinfo hints{};
  hints.ai_socktype = Tcp ? SOCK_STREAM : SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int result = getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found);
  if (result != 0 || found == nullptr) {
    // The destructor does not run when a constructor throws, so the start made above is given back
    // here.
    WSACleanup();
    throw std::runtime_error("cannot find the address of " + Host + ": " + SystemErrorText(result));
  }
  // The result list is freed below, so the address must be copied while it is still there.
  std::memcpy(&FSystem->Address, found->ai_addr, found->ai_addrlen);
  FSystem->Length = static_cast<int>(found->ai_addrlen);
  freeaddrinfo(found);
  FSystem->Tcp = Tcp;
  FDestination = (Tcp ? "tcp " : "udp ") + EndpointOf(FSystem->Address);
}

TForwardSocket::~TForwardSocket() {
  // The socket goes first: the last WSACleanup shuts Winsock down for the process, and closesocket
  // needs it running.
  FSystem->Close();
  WSACleanup();
}

std::string TForwardSocket::Send(std::string_view Octets, std::chrono::milliseconds Timeout) {
  TSystem& s = *FSystem;
  const TDeadline deadline = std::chrono::steady_clock::now() + Timeout;
  // The code is read before this runs, so closing the socket cannot replace the error that is
  // reported.
  const auto failed = [&](const std::string& what, int error) {
    s.Close();
    return what + ": " + SystemErrorText(error);
  };
  if (s.Socket == INVALID_SOCKET) {
    // Child processes do not inherit the handle, so none of them can keep the connection open
    // after Close.
    s.Socket =
        WSASocketW(s.Address.ss_family, s.Tcp ? SOCK_STREAM : SOCK_DGRAM, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s.Socket == INVALID_SOCKET) return failed("cannot open a socket", WSAGetLastError());
    // Without this, connect and send could block past the deadline, and the peek below would wait
    // for data.
    u_long nonBlocking = 1;
    ioctlsocket(s.Socket, FIONBIO, &nonBlocking);
    if (connect(s.Socket, reinterpret_cast<const sockaddr*>(&s.Address), s.Length) != 0) {
      // Winsock reports a connect still under way as WSAEWOULDBLOCK, not as WSAEINPROGRESS.
      if (WSAGetLastError() != WSAEWOULDBLOCK) return failed("cannot connect", WSAGetLastError());
      if (!WaitWritable(s.Socket, deadline)) return failed("cannot connect", WSAETIMEDOUT);
      int error = 0;
      int size = sizeof error;
      getsockopt(s.Socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
      if (error != 0) return failed("cannot connect", error);
    }
  }
  if (s.Tcp) {
    char probe;
    // 0 means the receiver has closed. With nothing to read, recv fails instead, and the send goes
    // on.
    if (recv(s.Socket, &probe, 1, MSG_PEEK) == 0)
      return failed("connection closed by the receiver", WSAECONNRESET) + "; connecting anew";
  }
  for (size_t done = 0; done < Octets.size();) {
    const int n = send(s.Socket, Octets.data() + done, static_cast<int>(Octets.size() - done), 0);
    if (n >= 0) {
      // A datagram goes out whole in one call; only TCP can take a part and need another turn.
      if (!s.Tcp) return "";
      done += static_cast<size_t>(n);
    } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
      if (!WaitWritable(s.Socket, deadline)) return failed("cannot send", WSAETIMEDOUT);
    } else {
      return failed("cannot send", WSAGetLastError());
    }
  }
  return "";
}
