// The SNMPv1 trap that the decoding benchmarks measure, as net-snmp's snmptrap sent it (112
// octets, the same as tests/data/v1-trap.hex): community "public", enterprise
// 1.3.6.1.4.1.8743.1.3, agent 10.0.0.5, generic 6, specific 2, uptime 12345, and three bindings:
// sysDescr.0 "Velmora VX-200", 1.3.6.1.4.1.8743.1.3.1.0 = 42, ifPhysAddress.1 = 00A0C9144E2F.
// Hex text for ParseHexDatagram.
#pragma once

inline constexpr char kV1Trap[] = R"(
30 6E 02 01 00 04 06 70 75 62 6C 69 63 A4 61 06
09 2B 06 01 04 01 C4 27 01 03 40 04 0A 00 00 05
02 01 06 02 01 02 43 02 30 39 30 44 30 1A 06 08
2B 06 01 02 01 01 01 00 04 0E 56 65 6C 6D 6F 72
61 20 56 58 2D 32 30 30 30 10 06 0B 2B 06 01 04
01 C4 27 01 03 01 00 02 01 2A 30 14 06 0A 2B 06
01 02 01 02 02 01 06 01 04 06 00 A0 C9 14 4E 2F
)";

// Its number of variable bindings.
inline constexpr unsigned kV1TrapBindings = 3;
