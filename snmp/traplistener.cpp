#include "snmp/traplistener.h"

TTrapListener::TTrapListener() {
  FQuery.Reset();
  FReply.Reset();
  Timeout = 5000;
  TargetPort = "161";
}

TTrapListener::~TTrapListener() = default;

bool TTrapListener::ReceiveTrap(int32_t WaitMs) {
  FSock.Bind(IPInterface, TargetPort);
  return ReceiveMessage(FReply, WaitMs);
}

bool TTrapListener::ReceiveMessage(TSNMPRec& record, int32_t WaitMs) {
  record.Reset();
  FHostIP = "0.0.0.0";
  Buffer = FSock.RecvPacket(WaitMs);
  const int error = FSock.LastError();
  // An empty or too long datagram was taken all the same: its sender is known.
  if (error == 0 || error == WSAECONNRESET || error == WSAEMSGSIZE) FHostIP = FSock.GetRemoteSinIP();
  if (error != 0) return false;
  return record.ParseMessage(Buffer);
}
