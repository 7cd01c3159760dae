// The timing loop of the decoding benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "snmp/snmprec.h"

// Times ParseMessage of `message` into `rec`, set up by the caller and reused from message to
// message as the trap receiver reuses Reply. Fails the benchmark unless the message decodes to
// `bindings` bindings.
inline void DecodeLoop(benchmark::State& state, const std::string& message, TSNMPRec rec, size_t bindings) {
  if (!rec.ParseMessage(message) || rec.BindingList.size() != bindings) {
    state.SkipWithError("fixture does not decode as expected");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(rec.ParseMessage(message));
    benchmark::DoNotOptimize(rec.BindingList.begin());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.size()));
}
