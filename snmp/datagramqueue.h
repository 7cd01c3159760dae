// The bounded queue between the thread that drains the socket and the receiver that decodes:
// datagrams with their senders, in arrival order, and a count of those that found it full.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// One datagram as it was taken off the socket.
struct TDatagram {
  std::string Bytes;
  std::string SenderIP;  // numeric text; empty when the system gave no sender
  uint16_t SenderPort = 0;
  bool Truncated = false;  // longer than the receive buffer: Bytes holds its first part
};

// Thread-safe. Any number of threads may push; one takes. A full queue drops what is pushed and
// counts it, so the pushing side never waits for the taking side.
class TDatagramQueue {
 public:
  // One minute of a 20,000 traps/s storm fits (1.2 million small traps take about 250 MiB with
  // their bookkeeping); beyond either limit datagrams are dropped rather than memory exhausted.
  static constexpr size_t DefaultMaxDatagrams = 1'500'000;
  static constexpr size_t DefaultMaxBytes = size_t{384} << 20;

  // Limits apply to what is pushed from then on.
  void SetLimits(size_t MaxDatagrams, size_t MaxBytes);

  // Appends the batch in order, emptying it; what does not fit is dropped and counted.
  void Push(std::vector<TDatagram>& Batch);

  // Takes the oldest datagram into Out. Waits at most Timeout for one while the queue is open
  // (a negative Timeout waits without limit, zero not at all); answers false when none came. What Out held is
  // kept as a spare for Refill.
  bool Take(TDatagram& Out, std::chrono::milliseconds Timeout);

  // Makes Batch hold Count datagrams to fill, spares with their storage where there are any, so
  // that the pushing side seldom allocates: storage allocated by one thread and freed by another
  // costs both of them a lock in the allocator.
  void Refill(std::vector<TDatagram>& Batch, size_t Count);

  // No more datagrams will come: a take from the empty queue answers at once from now on.
  void Close();

  size_t Count() const;
  uint64_t DroppedCount() const;
  // Takes asleep now, waiting for a datagram or the close: a test pushes or closes only once a
  // take really waits, or a take that is never woken would pass.
  size_t WaitingTakes() const;

  // What one held datagram counts against the byte limit: its octets and its bookkeeping.
  static size_t Footprint(const TDatagram& Datagram) { return Datagram.Bytes.size() + sizeof(TDatagram); }

 private:
  mutable std::mutex FLock;
  std::condition_variable FArrived;
  std::deque<TDatagram> FItems;
  std::vector<TDatagram> FSpares;  // taken datagrams, their storage kept for Refill
  size_t FBytes = 0;
  size_t FMaxDatagrams = DefaultMaxDatagrams;
  size_t FMaxBytes = DefaultMaxBytes;
  uint64_t FDropped = 0;
  size_t FWaitingTakes = 0;
  bool FClosed = false;
};
