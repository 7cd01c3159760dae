#include "snmp/udpsocket.h"

#include "snmp/datagramreader.h"
#include "snmp/systemsocket.h"

TAddressFamily AddressFamilyOf(const std::string& Text) {
  StartSocketLibrary();  // Winsock answers nothing before it is started
  unsigned char probe[sizeof(in6_addr)];
  if (inet_pton(AF_INET, Text.c_str(), probe) == 1) return TAddressFamily::IPv4;
  if (inet_pton(AF_INET6, Text.c_str(), probe) == 1) return TAddressFamily::IPv6;
  return TAddressFamily::None;
}

std::string EndpointText(const std::string& Address, uint16_t Port) {
  return (Address.find(':') == std::string::npos ? Address : "[" + Address + "]") + ":" + std::to_string(Port);
}

TUdpSocket::TUdpSocket() = default;

TUdpSocket::~TUdpSocket() {
  FReader.reset();  // the thread reads the socket until it is joined
  CloseSystemSocket(FSocket);
}

bool TUdpSocket::Bind(const std::string& Address, uint16_t Port) {
  if (FBound) return true;
  if (!StartSocketLibrary()) {
    FBindFailure = LastSocketFailure();
    return false;
  }
  sockaddr_storage local{};
  socklen_t length = 0;
  int family = AF_INET;
  if (auto& sin = reinterpret_cast<sockaddr_in&>(local); inet_pton(AF_INET, Address.c_str(), &sin.sin_addr) == 1) {
    sin.sin_family = AF_INET;
    sin.sin_port = htons(Port);
    length = sizeof sin;
  } else if (auto& sin6 = reinterpret_cast<sockaddr_in6&>(local);
             inet_pton(AF_INET6, Address.c_str(), &sin6.sin6_addr) == 1) {
    family = AF_INET6;
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(Port);
    length = sizeof sin6;
  } else {
    FBindFailure = {TSocketError::AddressNotAvailable, 0};  // not a numeric address: none of this machine's
    return false;
  }

  if (FSocket == NoSystemSocket) {
    FSocket = OpenDatagramSocket(family, RecvBufferSize);
    if (FSocket == NoSystemSocket) {
      FBindFailure = LastSocketFailure();
      return false;
    }
    FFamily = family;
  }
  if (bind(FSocket, reinterpret_cast<const sockaddr*>(&local), length) != 0) {
    FBindFailure = LastSocketFailure();
    return false;
  }
  FBound = true;
  FBindFailure = {};
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  if (getsockname(FSocket, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0) {
    if (bound.ss_family == AF_INET)
      FLocalPort = ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    else if (bound.ss_family == AF_INET6)
      FLocalPort = ntohs(reinterpret_cast<const sockaddr_in6&>(bound).sin6_port);
  }
  return true;
}

// Datagrams come from the process's queue, which the draining thread fills as they arrive, so
// nothing here waits on the system: a queued datagram is taken at once, and only an empty queue
// waits, for the thread to bring one.
TReceiveResult TUdpSocket::Receive(std::chrono::milliseconds Wait) {
  if (FBound && !FReader && !FStopped) {
    FQueue.SetLimits(QueueMaxDatagrams, QueueMaxBytes);
    FReader = std::make_unique<TDatagramReader>(FSocket, MaxDatagramSize, FQueue);
  }
  // Nothing can arrive at an unbound socket: it is not waited on.
  if (!FBound || !FQueue.Take(FTaken, Wait)) {
    FTaken.Bytes.clear();
    FTaken.SenderIP.clear();
    FTaken.SenderPort = 0;
    FTaken.Truncated = false;
    return TReceiveResult::NothingArrived;
  }
  if (FTaken.Bytes.empty()) return TReceiveResult::EmptyDatagram;
  return FTaken.Truncated ? TReceiveResult::TooLong : TReceiveResult::Datagram;
}

bool TUdpSocket::SendTo(std::string_view Bytes, const std::string& Address, uint16_t Port) {
  if (!FBound) return false;
  // Numeric only: the address of an IPv6 sender may carry its zone ("fe80::1%eth0"), which
  // getaddrinfo reads and inet_pton does not.
  addrinfo hints{};
  hints.ai_family = FFamily;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(Address.c_str(), std::to_string(Port).c_str(), &hints, &found) != 0 || !found) return false;
  const int64_t sent = sendto(FSocket, Bytes.data(), static_cast<int>(Bytes.size()), 0, found->ai_addr,
                              static_cast<socklen_t>(found->ai_addrlen));
  freeaddrinfo(found);
  return sent == static_cast<int64_t>(Bytes.size());
}

void TUdpSocket::StopReceiving() {
  FStopped = true;
  if (FReader) FReader->Stop(true);
  FQueue.Close();
}

TDatagramLoss TUdpSocket::Loss() const { return {FReader ? FReader->SystemDropCount() : 0, FQueue.DroppedCount()}; }
