// The SNMPv3 engine's identity kept from run to run (RFC 3414 2.2): its snmpEngineID, made once
// per installation, and snmpEngineBoots, one more at every start, in a file of the user's state
// folder (app/system/statefile.h):
//
//   # The SNMPv3 engine of Dovrane: its snmpEngineID and snmpEngineBoots. Written by the program.
//   engine-id = 80002227051A2B3C4D5E6F7081
//   boots = 12
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct TEngineState {
  std::string EngineId;  // octets
  int32_t Boots = 0;
};

// The largest state file read.
inline constexpr std::size_t MaxEngineStateSize = 4096;

// The state file's place: snmp-engine in the state folder.
std::string EngineStatePath();

// The text of the file.
std::string EngineStateText(const TEngineState& State);

// The state Text holds, or none when it is not the program's own: exactly the two keys, once
// each, in any order, besides comments ("#") and blank lines; the id 5 to 32 octets in hex, boots
// a decimal number from 1 to 2147483647.
std::optional<TEngineState> ParseEngineState(std::string_view Text);

// The engine for this start: the state at Path with its boots one more, written back. Where there
// is no file, a new engine (snmp/localengine.h's NewEngineId) at boots 1. A file that cannot be
// read or is not the program's own is said through Say, once, and replaced by a new engine;
// one whose boots have reached the largest there are too (the engine can then be reached no more).
// When the state cannot be written, Say tells it once and the engine runs on with what it has,
// from memory.
TEngineState StartEngine(const std::string& Path, const std::function<void(const std::string&)>& Say);
