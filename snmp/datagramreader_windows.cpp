#include "snmp/datagramreader.h"

#include <utility>
#include <vector>

#include "snmp/sendertext.h"

// The thread waits on the socket's read event and on a stop event, then reads with recvfrom until
// nothing is left. A recvfrom that blocks cannot be woken for a stop: Wine ignores SO_RCVTIMEO
// there, and closing the socket under it would lose what still waits.

void TDatagramReader::Prepare() { FWake = reinterpret_cast<intptr_t>(WSACreateEvent()); }

void TDatagramReader::Release() { WSACloseEvent(reinterpret_cast<WSAEVENT>(FWake)); }

void TDatagramReader::Wake() { WSASetEvent(reinterpret_cast<WSAEVENT>(FWake)); }

namespace {

// Datagrams handed to the queue at once when several wait, so that the queue's lock is taken once
// for all of them.
constexpr size_t BatchSize = 32;

}  // namespace

// Winsock reports no datagrams dropped for a full receive buffer, so only the queue's drops are
// counted here.
void TDatagramReader::Run() {
  const auto socket = static_cast<SOCKET>(FSocket);
  const WSAEVENT readable = WSACreateEvent();
  const WSAEVENT events[] = {readable, reinterpret_cast<WSAEVENT>(FWake)};
  // Also makes the socket non-blocking, so that a read of an empty socket answers at once.
  WSAEventSelect(socket, readable, FD_READ);
  std::vector<char> buffer(FMaxDatagramSize);
  std::vector<TDatagram> batch;
  FQueue.Refill(batch, BatchSize);
  size_t filled = 0;
  size_t takenAfterStop = 0;
  // Hands what was read to the queue; true when the loop is to end.
  const auto handOver = [&] {
    if (filled == 0) return false;
    batch.resize(filled);
    FQueue.Push(batch);
    FQueue.Refill(batch, BatchSize);
    return StopAfter(takenAfterStop, std::exchange(filled, 0));
  };
  for (;;) {
    sockaddr_storage sender{};
    int senderLength = sizeof sender;
    const int n = recvfrom(socket, buffer.data(), static_cast<int>(buffer.size()), 0,
                           reinterpret_cast<sockaddr*>(&sender), &senderLength);
    const int error = n < 0 ? WSAGetLastError() : 0;
    if (n >= 0 || error == WSAEMSGSIZE) {
      TDatagram& datagram = batch[filled++];
      // A datagram longer than the buffer fills it and reports WSAEMSGSIZE.
      datagram.Bytes.assign(buffer.data(), n >= 0 ? static_cast<size_t>(n) : buffer.size());
      datagram.Truncated = n < 0;
      SetSender(datagram, reinterpret_cast<const sockaddr*>(&sender), senderLength);
      if (filled == BatchSize && handOver()) break;
    } else if (error == WSAEWOULDBLOCK) {
      // Nothing waits: what was there when the stop came has all been taken.
      if (handOver() || FStopping.load()) break;
      WSAWaitForMultipleEvents(2, events, FALSE, WSA_INFINITE, FALSE);
      WSAResetEvent(readable);
    } else if (error != WSAECONNRESET) {
      // WSAECONNRESET tells of an earlier answer that found no listener: nothing was received, so
      // it is passed over. Any other failure is tried again shortly, so it cannot spin.
      if (handOver() || FStopping.load()) break;
      WSAWaitForMultipleEvents(1, events + 1, FALSE, 10, FALSE);
    } else if (FStopping.load() && !FTakeWaiting.load()) {
      break;
    }
  }
  handOver();
  WSAEventSelect(socket, nullptr, 0);
  WSACloseEvent(readable);
}
