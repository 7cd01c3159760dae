// The program's own SNMPv3 engine (RFC 3411 3.1.1, RFC 3414 2.2): the authoritative engine of the
// informs it receives, with its snmpEngineID, snmpEngineBoots and snmpEngineTime. Where its
// identity and boots are kept between runs is the application's concern (app/core/enginestate.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

class TLocalEngine {
 public:
  using TClock = std::chrono::steady_clock;

  // The largest snmpEngineBoots and snmpEngineTime (RFC 3414 2.2.2): an engine at that many
  // boots may no longer be reached and needs a new snmpEngineID.
  static constexpr int32_t MaxBoots = 2147483647;

  // An engine of EngineId, started for the Boots-th time at Start, when its snmpEngineTime was 0.
  TLocalEngine(std::string EngineId, int32_t Boots, TClock::time_point Start = TClock::now());

  const std::string& Id() const { return FId; }
  int32_t Boots() const { return FBoots; }
  // snmpEngineTime at Now: whole seconds since the start, held at MaxBoots.
  int32_t Time(TClock::time_point Now = TClock::now()) const;

  // The count the salts of the messages it encrypts are made from (usmprivacy.h's NextSalt): it
  // starts at a random value, so that a restart does not repeat the salts of the run before.
  uint64_t& SaltCounter() { return FSaltCounter; }

 private:
  std::string FId;
  int32_t FBoots;
  TClock::time_point FStart;
  uint64_t FSaltCounter;
};

// A new snmpEngineID of the RFC 3411 form: the enterprise number 8743 of Velmora Castrel Networks
// with the first bit set, the format octet 5 (octets the enterprise assigns), then eight random
// octets: 13 octets in all.
std::string NewEngineId();

// Whether Id is an snmpEngineID as RFC 3411 allows it: 5 to 32 octets.
bool IsEngineIdLength(std::string_view Id);

// "0x80002227051A2B3C4D5E6F7081": the engine ID as net-snmp's -e option takes it.
std::string EngineIdText(std::string_view Id);
