// A socket of the layer under test, bound to a free loopback port.
#pragma once

#include <memory>
#include <string>

#include "snmp/udpsocket.h"

// A socket bound to a free port of the given address text (unbound when that cannot be).
inline std::unique_ptr<TUdpSocket> BoundSocket(const std::string& ip = "127.0.0.1") {
  auto sock = std::make_unique<TUdpSocket>();
  sock->Bind(ip, 0);
  return sock;
}
