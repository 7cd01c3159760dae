/*
 * Takes one datagram per call and decodes it into the reused record: bind if needed, wait, note
 * the sender, then parse.
 */
#include "snmp/traplistener.h"

#include <chrono>
#include <utility>

TTrapListener::TTrapListener(std::string Address, uint16_t Port) : FAddress(std::move(Address)), FPort(Port) {
  FReply.Reset();
}

TListenResult TTrapListener::Receive(int32_t WaitMs) {
  // The result can be ignored: a socket left unbound makes the receive below return NothingArrived
  // at once.
  FSocket.Bind(FAddress, FPort);
  FReply.Reset();
  const TReceiveResult received = FSocket.Receive(std::chrono::milliseconds(WaitMs));
  if (received == TReceiveResult::NothingArrived) {
    FHostIP = "0.0.0.0";
    return TListenResult::NothingWaiting;
  }
  // An empty or too long datagram was taken all the same: its sender is known.
  FHostIP = FSocket.Taken().SenderIP;
  // Neither this nor a cut datagram is parsed, so the record stays reset.
  if (received == TReceiveResult::EmptyDatagram) return TListenResult::EmptyDatagram;
  if (received == TReceiveResult::TooLong) return TListenResult::DatagramTooLong;
  return FReply.ParseMessage(FSocket.Taken().Bytes) ? TListenResult::Decoded : TListenResult::NotDecoded;
}
