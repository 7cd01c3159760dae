// The trap receiver TTrapListener: one UDP socket, and the records it decodes every datagram into.
#pragma once

#include <string>

#include "snmp/snmprec.h"
#include "snmp/udpsocket.h"

// The trap receiver: owns one UDP socket and two records, and decodes every datagram it
// receives into Reply.
class TTrapListener : public TNetClient {
 public:
  TTrapListener();
  TTrapListener(const TTrapListener&) = delete;
  TTrapListener& operator=(const TTrapListener&) = delete;
  virtual ~TTrapListener();

  // Binds the socket (a refused re-bind is harmless), waits at most Timeout ms for one
  // datagram and decodes it into Reply. True only when a datagram arrived and decoded;
  // it does not look at the PDU type.
  bool ReceiveTrap() { return ReceiveTrap(Timeout); }
  // The same, waiting at most WaitMs instead (0: only what is already waiting).
  bool ReceiveTrap(int32_t WaitMs);

  TUdpSocket& Sock() { return FSock; }
  const TUdpSocket& Sock() const { return FSock; }
  TSNMPRec& Query() { return FQuery; }
  TSNMPRec& Reply() { return FReply; }
  // Sender of the last datagram, also of one that was empty or too long; "0.0.0.0" while a receive
  // is under way and after one that took nothing.
  const std::string& HostIP() const { return FHostIP; }

  std::string Buffer;  // what the last receive delivered

 private:
  bool ReceiveMessage(TSNMPRec& record, int32_t WaitMs);

  // Declared in construction order; destroyed Sock, Reply, Query.
  TSNMPRec FQuery;
  TSNMPRec FReply;
  TUdpSocket FSock;
  std::string FHostIP;
};
