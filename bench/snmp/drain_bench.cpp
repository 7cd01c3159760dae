// Drain rate of the trap listener: how many queued datagrams per second Receive takes off a
// loopback socket and decodes, and the socket layer's share of it (the socket's Receive alone). Traps are
// sent in batches that fit the receive buffer while the clock is paused, then drained.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "snmp/traplistener.h"
#include "support/loopback_sender.h"
#include "support/trap_builder.h"

namespace {

constexpr int kTraps = 100000;
constexpr int kBatch = 5000;       // about 5 MiB of kernel buffers, well inside the socket's request
constexpr int32_t kWaitMs = 1000;  // only waited when a datagram is still in flight

const std::string& SampleTrap() {
  static const std::string trap = trap_builder::V1Trap("1.3.6.1.4.1.8743.1.3", 2,
                                                       {{"1.3.6.1.4.1.8743.1.1.1.0", "Mains lost"},
                                                        {"1.3.6.1.4.1.8743.1.1.2.0", "UPS-7 rack B"},
                                                        {"1.3.6.1.2.1.1.5.0", "velmora-ups-07"}});
  return trap;
}

// Sends kTraps in batches with the clock paused; Drain takes one batch and answers false on a miss.
template <class TDrain>
void DrainQueued(benchmark::State& state, int port, TDrain drain) {
  TLoopbackSender sender;
  for (auto _ : state) {
    for (int sent = 0; sent < kTraps; sent += kBatch) {
      state.PauseTiming();
      for (int i = 0; i < kBatch; ++i) {
        if (!sender.Send(port, SampleTrap())) {
          state.SkipWithError("send failed");
          return;
        }
      }
      state.ResumeTiming();
      if (!drain(kBatch)) {
        state.SkipWithError("a queued trap was not received");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kTraps);
  state.SetBytesProcessed(state.iterations() * kTraps * static_cast<int64_t>(SampleTrap().size()));
}

void BM_ReceiveTrapDrain(benchmark::State& state) {
  TTrapListener snmp("127.0.0.1", 0);
  snmp.Receive(0);  // binds
  DrainQueued(state, snmp.Socket().LocalPort(), [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (snmp.Receive(kWaitMs) != TListenResult::Decoded) return false;
      benchmark::DoNotOptimize(snmp.Reply().OldTrapSpec);
    }
    return true;
  });
}
BENCHMARK(BM_ReceiveTrapDrain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SocketDrain(benchmark::State& state) {
  TUdpSocket sock;
  sock.Bind("127.0.0.1", 0);
  DrainQueued(state, sock.LocalPort(), [&](int count) {
    for (int i = 0; i < count; ++i) {
      if (sock.Receive(std::chrono::milliseconds(kWaitMs)) != TReceiveResult::Datagram) return false;
      benchmark::DoNotOptimize(sock.Taken().SenderIP);
    }
    return true;
  });
}
BENCHMARK(BM_SocketDrain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
