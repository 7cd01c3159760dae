#include "snmp/snmpsend.h"

TSNMPSend::TSNMPSend() {
  FQuery.Reset();
  FReply.Reset();
  Timeout = 5000;
  TargetPort = "161";
}

TSNMPSend::~TSNMPSend() = default;

bool TSNMPSend::ReceiveTrap() {
  FSock.Bind(IPInterface, TargetPort);
  return ReceiveMessage(FReply);
}

bool TSNMPSend::ReceiveMessage(TSNMPRec& record) {
  record.Reset();
  FHostIP = "0.0.0.0";
  Buffer = FSock.RecvPacket(Timeout);
  const int error = FSock.LastError();
  // An empty or too long datagram was taken all the same: its sender is known.
  if (error == 0 || error == WSAECONNRESET || error == WSAEMSGSIZE) FHostIP = FSock.GetRemoteSinIP();
  if (error != 0) return false;
  return record.ParseMessage(Buffer);
}
