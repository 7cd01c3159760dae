#include "snmp/datagramqueue.h"

#include <algorithm>

void TDatagramQueue::SetLimits(size_t MaxDatagrams, size_t MaxBytes) {
  const std::lock_guard<std::mutex> guard(FLock);
  FMaxDatagrams = MaxDatagrams;
  FMaxBytes = MaxBytes;
}

void TDatagramQueue::Push(std::vector<TDatagram>& Batch) {
  bool added = false;
  {
    const std::lock_guard<std::mutex> guard(FLock);
    for (TDatagram& datagram : Batch) {
      const size_t footprint = Footprint(datagram);
      if (FItems.size() >= FMaxDatagrams || footprint > FMaxBytes - std::min(FBytes, FMaxBytes)) {
        ++FDropped;
        continue;
      }
      FBytes += footprint;
      FItems.push_back(std::move(datagram));
      added = true;
    }
  }
  Batch.clear();
  if (added) FArrived.notify_one();
}

bool TDatagramQueue::Take(TDatagram& Out, std::chrono::milliseconds Timeout) {
  std::unique_lock<std::mutex> guard(FLock);
  const auto ready = [this] { return !FItems.empty() || FClosed; };
  // Counted under the lock that the wait gives up only once asleep: whoever reads the count
  // holding that lock sees a take that sleeps.
  ++FWaitingTakes;
  // A zero time-out does not wait at all: a timed wait that has already expired still sleeps for
  // the system's timer slack, which a receiver that looks at several queues in turn would pay for
  // every datagram.
  if (Timeout < std::chrono::milliseconds::zero())
    FArrived.wait(guard, ready);
  else if (Timeout > std::chrono::milliseconds::zero())
    FArrived.wait_for(guard, Timeout, ready);
  --FWaitingTakes;
  if (FItems.empty()) return false;
  std::swap(Out, FItems.front());
  FBytes -= Footprint(Out);
  // Spares for a good part of a storm's second (a few hundred KiB of small traps, at most 17 MiB);
  // a large one would hold memory.
  constexpr size_t MaxSpares = 4096, MaxSpareCapacity = 4096;
  if (FSpares.size() < MaxSpares && FItems.front().Bytes.capacity() <= MaxSpareCapacity)
    FSpares.push_back(std::move(FItems.front()));
  FItems.pop_front();
  return true;
}

void TDatagramQueue::Refill(std::vector<TDatagram>& Batch, size_t Count) {
  const std::lock_guard<std::mutex> guard(FLock);
  while (Batch.size() < Count && !FSpares.empty()) {
    Batch.push_back(std::move(FSpares.back()));
    FSpares.pop_back();
  }
  Batch.resize(Count);
}

void TDatagramQueue::Close() {
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FClosed = true;
  }
  FArrived.notify_all();
}

size_t TDatagramQueue::Count() const {
  const std::lock_guard<std::mutex> guard(FLock);
  return FItems.size();
}

uint64_t TDatagramQueue::DroppedCount() const {
  const std::lock_guard<std::mutex> guard(FLock);
  return FDropped;
}

size_t TDatagramQueue::WaitingTakes() const {
  const std::lock_guard<std::mutex> guard(FLock);
  return FWaitingTakes;
}
