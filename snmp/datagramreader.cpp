#include "snmp/datagramreader.h"

namespace {

// Once asked to stop with what waits, at most this many more are taken, so that a storm that is
// still going on cannot hold the stop back.
constexpr size_t StopTakeLimit = 65536;

}  // namespace

TDatagramReader::TDatagramReader(TSystemSocket Socket, size_t MaxDatagramSize, TDatagramQueue& Queue)
    : FSocket(Socket), FMaxDatagramSize(MaxDatagramSize), FQueue(Queue) {
  Prepare();
  FThread = std::thread([this] { Run(); });
}

TDatagramReader::~TDatagramReader() {
  Stop(false);
  Release();
}

void TDatagramReader::Stop(bool TakeWaiting) {
  if (!FThread.joinable()) return;
  FTakeWaiting.store(TakeWaiting);
  FStopping.store(true);
  Wake();
  FThread.join();
}

bool TDatagramReader::StopAfter(size_t& TakenAfterStop, size_t Taken) const {
  if (!FStopping.load()) return false;
  if (!FTakeWaiting.load()) return true;
  TakenAfterStop += Taken;
  return TakenAfterStop >= StopTakeLimit;
}

void TDatagramReader::NoteSystemDrops(uint32_t Counter) {
  const uint32_t added = Counter - FLastDropCounter;
  // An older reading than the last one (a datagram queued before it) adds nothing.
  if (added == 0 || added >= 0x80000000u) return;
  FLastDropCounter = Counter;
  FSystemDrops.fetch_add(added, std::memory_order_relaxed);
}
