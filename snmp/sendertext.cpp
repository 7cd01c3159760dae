/*
 * Resets the sender first, so a reused datagram never keeps the previous one's, then fills in
 * address text and port by address family.
 */
#include "snmp/sendertext.h"

void SetSender(TDatagram& Datagram, const sockaddr* Sender, socklen_t Length) {
  std::string& text = Datagram.SenderIP;
  text.clear();
  Datagram.SenderPort = 0;
  if (Length == 0) return;
  // IPv4, as it nearly always is, by hand: the system's formatting costs more than the rest of
  // taking a datagram.
  if (Sender->sa_family == AF_INET) {
    const auto& sin = *reinterpret_cast<const sockaddr_in*>(Sender);
    const auto* octets = reinterpret_cast<const uint8_t*>(&sin.sin_addr);
    char dotted[16];
    char* at = dotted;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) *at++ = '.';
      const unsigned v = octets[i];
      if (v >= 100) *at++ = static_cast<char>('0' + v / 100);
      // Tests the whole octet, not the tens digit, so 203 keeps its zero.
      if (v >= 10) *at++ = static_cast<char>('0' + v / 10 % 10);
      *at++ = static_cast<char>('0' + v % 10);
    }
    text.assign(dotted, at);
    Datagram.SenderPort = ntohs(sin.sin_port);
    return;
  }
  char host[NI_MAXHOST];
  // On failure the text stays empty, though an IPv6 port is still set.
  if (getnameinfo(Sender, Length, host, sizeof host, nullptr, 0, NI_NUMERICHOST | NI_NUMERICSERV) == 0) text = host;
  if (Sender->sa_family == AF_INET6)
    Datagram.SenderPort = ntohs(reinterpret_cast<const sockaddr_in6*>(Sender)->sin6_port);
}
