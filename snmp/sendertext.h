// The sender of a received datagram as the receiver reports it: numeric address text and port.
#pragma once

#include "snmp/datagramqueue.h"
#include "snmp/systemsocket.h"

// Sets Datagram's SenderIP and SenderPort from the address the system gave (Length 0: none).
void SetSender(TDatagram& Datagram, const sockaddr* Sender, socklen_t Length);
