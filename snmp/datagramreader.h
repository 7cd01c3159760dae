// The thread that drains a bound datagram socket as datagrams arrive, whatever the thread that
// decodes them is doing, so that a burst outgrows the program's queue rather than the system's
// much smaller receive buffer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "snmp/datagramqueue.h"
#include "snmp/sockethandle.h"

class TDatagramReader {
 public:
  // Starts reading Socket, which the caller has bound and keeps open until this object is gone,
  // into Queue, taking datagrams of up to MaxDatagramSize octets whole.
  TDatagramReader(TSystemSocket Socket, size_t MaxDatagramSize, TDatagramQueue& Queue);
  // Stops without taking what still waits.
  ~TDatagramReader();
  TDatagramReader(const TDatagramReader&) = delete;
  TDatagramReader& operator=(const TDatagramReader&) = delete;

  // Ends the thread and waits for it. With TakeWaiting, the datagrams the socket holds at that
  // moment are taken into the queue first.
  void Stop(bool TakeWaiting);

  // Datagrams the system dropped for this socket because its receive buffer was full.
  uint64_t SystemDropCount() const { return FSystemDrops.load(std::memory_order_relaxed); }

 private:
  // The system's half, one per platform: readies the socket and what ends the wait for it, reads
  // until asked to stop, wakes a waiting read, and releases what Prepare made.
  void Prepare();
  void Run();
  void Wake();
  void Release();

  void NoteSystemDrops(uint32_t Counter);
  // Whether the loop ends after taking Taken more datagrams since the stop was asked for.
  bool StopAfter(size_t& TakenAfterStop, size_t Taken) const;

  TSystemSocket FSocket;
  size_t FMaxDatagramSize;
  TDatagramQueue& FQueue;
  intptr_t FWake = -1;  // what ends the wait for the socket, where the system needs one
  std::atomic<bool> FStopping{false};
  std::atomic<bool> FTakeWaiting{false};
  uint32_t FLastDropCounter = 0;  // the system's counter wraps at 32 bits; the total does not
  std::atomic<uint64_t> FSystemDrops{0};
  std::thread FThread;  // last: starts once everything above is set
};
