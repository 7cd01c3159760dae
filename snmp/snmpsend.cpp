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
  if (FSock.LastError() != 0) return false;
  FHostIP = FSock.GetRemoteSinIP();
  return record.ParseMessage(Buffer);
}
