/*
 * Sends syslog messages to one fixed destination over a non-blocking socket. The constructor only
 * resolves the address; the socket is opened by the first Send and kept for later ones. Within a
 * Send, connecting and writing share one deadline, so their waits together stay within the
 * timeout. Any failure closes the socket, which is what makes the next Send open a new one.
 */
#include "app/system/forwardsocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/system/systemerror.h"

struct TForwardSocket::TSystem {
  sockaddr_storage Address{};
  socklen_t Length = 0;
  bool Tcp = false;
  int Fd = -1;

  // May be called repeatedly: -1 marks that there is no socket, and Send tests for it before
  // opening one.
  void Close() {
    if (Fd >= 0) close(Fd);
    Fd = -1;
  }
};

namespace {

using TDeadline = std::chrono::steady_clock::time_point;

// Never negative, because poll takes a negative timeout as waiting for ever. Parts of a
// millisecond are dropped: 250.7 ms left gives 250.
int MillisecondsLeft(TDeadline Deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until Fd is writable or the deadline passes; false on the deadline.
bool WaitWritable(int Fd, TDeadline Deadline) {
  pollfd wanted{Fd, POLLOUT, 0};
  for (;;) {
    // The time left is worked out anew on each turn, so signals cannot stretch the wait.
    const int n = poll(&wanted, 1, MillisecondsLeft(Deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// The brackets keep an IPv6 address's own colons apart from the one before the port.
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
  addrinfo hints{};
  hints.ai_socktype = Tcp ? SOCK_STREAM : SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int result = getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found);
  if (result != 0 || found == nullptr)
    throw std::runtime_error("cannot find the address of " + Host + ": " + gai_strerror(result));
  // Copied out because freeaddrinfo releases the list; sockaddr_storage has room for either
  // address family.
  std::memcpy(&FSystem->Address, found->ai_addr, found->ai_addrlen);
  FSystem->Length = found->ai_addrlen;
  freeaddrinfo(found);
  FSystem->Tcp = Tcp;
  FDestination = (Tcp ? "tcp " : "udp ") + EndpointOf(FSystem->Address);
}

TForwardSocket::~TForwardSocket() { FSystem->Close(); }

std::string TForwardSocket::Send(std::string_view Octets, std::chrono::milliseconds Timeout) {
  TSystem& s = *FSystem;
  const TDeadline deadline = std::chrono::steady_clock::now() + Timeout;
  // The error code arrives by value, so closing the socket cannot alter the reason reported.
  const auto failed = [&](const std::string& what, int error) {
    s.Close();
    return what + ": " + SystemErrorText(error);
  };
  if (s.Fd < 0) {
    s.Fd = socket(s.Address.ss_family, (s.Tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s.Fd < 0) return failed("cannot open a socket", errno);
    // For UDP this sends nothing; it only fixes the peer, so that send below needs no address.
    if (connect(s.Fd, reinterpret_cast<const sockaddr*>(&s.Address), s.Length) != 0) {
      if (errno != EINPROGRESS) return failed("cannot connect", errno);
      if (!WaitWritable(s.Fd, deadline)) return failed("cannot connect", ETIMEDOUT);
      // Writable means only that the attempt has ended; SO_ERROR tells whether it succeeded.
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(s.Fd, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error != 0) return failed("cannot connect", error);
    }
  }
  if (s.Tcp) {
    // The receiver never writes: anything readable is its close, or a reset.
    char probe;
    // A send just after the receiver's close can still succeed locally and lose the message
    // unseen. Peeking takes nothing from the stream and does not wait.
    const ssize_t n = recv(s.Fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0) return failed("connection closed by the receiver", ECONNRESET) + "; connecting anew";
  }
  for (size_t done = 0; done < Octets.size();) {
    // MSG_NOSIGNAL turns a broken connection into EPIPE instead of a SIGPIPE, which would by
    // default end the program.
    const ssize_t n = send(s.Fd, Octets.data() + done, Octets.size() - done, MSG_NOSIGNAL);
    if (n >= 0) {
      if (!s.Tcp) return "";
      // TCP may take only a part: if 600 of 1000 octets go, the next turn offers the 400 from
      // offset 600. Failing midway closes the connection, so the next message never follows half
      // of this one.
      done += static_cast<size_t>(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitWritable(s.Fd, deadline)) return failed("cannot send", ETIMEDOUT);
    } else if (errno != EINTR) {
      return failed("cannot send", errno);
    }
  }
  return "";
}
