// ParseMessage cost per message: a typical SNMPv1 trap (three bindings, 112 octets) and an
// SNMPv2c trap (five bindings, 138 octets), both as net-snmp's snmptrap sent them, and hostile
// datagrams of growing size. The record is reused, as the trap receiver reuses Reply.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/snmp/decode_loop.h"
#include "bench/snmp/v1_trap.h"
#include "snmp/snmprec.h"
#include "support/hexdatagram.h"
#include "support/trap_builder.h"

namespace {

const char kV2cTrap[] = R"(
30 81 87 02 01 01 04 06 70 75 62 6C 69 63 A7 7A
02 04 61 F3 13 74 02 01 00 02 01 00 30 6C 30 0E
06 08 2B 06 01 02 01 01 03 00 43 02 30 39 30 19
06 0A 2B 06 01 06 03 01 01 04 01 00 06 0B 2B 06
01 04 01 C4 27 01 03 00 02 30 10 06 0B 2B 06 01
04 01 C4 27 01 03 01 00 02 01 2A 30 13 06 08 2B
06 01 02 01 01 01 00 04 07 43 61 73 74 72 65 6C
30 18 06 0B 2B 06 01 04 01 C4 27 01 03 02 00 46
09 00 FF FF FF FF FF FF FF FF
)";

void ParseBench(benchmark::State& state, const char* hex, size_t bindings) {
  DecodeLoop(state, ParseHexDatagram(hex).value(), TSNMPRec(), bindings);
}

void BM_ParseMessageV1Trap(benchmark::State& state) { ParseBench(state, kV1Trap, kV1TrapBindings); }
void BM_ParseMessageV2cTrap(benchmark::State& state) { ParseBench(state, kV2cTrap, 5); }

// The costliest shape: variable-bindings nesting Depth SEQUENCEs, so that every binding's name and
// value is the rest of the message. The time per octet stays the same as the depth grows.
void BM_ParseMessageNestedBindings(benchmark::State& state) {
  const auto depth = static_cast<size_t>(state.range(0));
  const std::string message =
      trap_builder::V1TrapWithBindingContent("1.3.6.1.4.1.8743.1.3", 1, trap_builder::NestedSequences(depth));
  TSNMPRec rec;
  rec.ParseMessage(message);
  DecodeLoop(state, message, TSNMPRec(), rec.BindingList.size());
}

BENCHMARK(BM_ParseMessageV1Trap);
BENCHMARK(BM_ParseMessageV2cTrap);
BENCHMARK(BM_ParseMessageNestedBindings)->Arg(1000)->Arg(4000)->Arg(16400);

}  // namespace
