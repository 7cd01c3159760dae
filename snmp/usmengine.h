// The SNMPv3 engine the listeners share: the program's own engine, authoritative for the informs it
// receives, the notion of every other engine's boots and time, and the usmStats counters (RFC 3414
// 5). It takes over where the decoder's checks (user, level, digest, decryption) end: the
// engine id of a request, and the timeliness of every authenticated message (RFC 3414 3.2 steps
// 3 and 7).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "snmp/enginetimes.h"
#include "snmp/localengine.h"

class TSNMPRec;

// What the engine made of an SNMPv3 message.
enum class TUsmOutcome : uint8_t {
  Passed,                    // every check passed
  UnknownEngineId,           // a request (msgFlags reportable) for an engine other than ours
  NotInTimeWindow,           // authenticated, but its boots or time are not those of its engine
  UnknownUserName,           // the decoder's UnknownUser
  UnsupportedSecurityLevel,  // the decoder's SecurityLevel
  WrongDigest,               // the decoder's WrongDigest
  DecryptionError,           // the decoder's CannotDecrypt
};

// The outcome in a few words for people: "unknown engine ID", "outside the time window", and for
// the decoder's failures its own words (DecodeFailureText).
const char* UsmOutcomeText(TUsmOutcome Outcome);

// The usmStats counters, the messages each outcome but Passed turned away.
class TUsmStats {
 public:
  void Add(TUsmOutcome Outcome) { ++FCounts[static_cast<size_t>(Outcome)]; }
  uint64_t Of(TUsmOutcome Outcome) const { return FCounts[static_cast<size_t>(Outcome)]; }
  // The counters that are not zero, by the names of RFC 3414's objects: "1 unknown engine ID, 2
  // wrong digests"; empty while all are.
  std::string Text() const;

 private:
  uint64_t FCounts[7] = {};
};

class TUsmEngine {
 public:
  using TClock = std::chrono::steady_clock;

  explicit TUsmEngine(TLocalEngine Local) : FLocal(std::move(Local)) {}

  // Checks an SNMPv3 message after the decoder (Decoded: ParseMessage's answer) and counts what it
  // turns away. A request (msgFlags reportable) is for our engine: another engine id, an empty
  // one included, is UnknownEngineId before anything else, and an authenticated one is in our
  // time window when its boots are ours and its time within TimeWindow seconds of ours. Any other
  // authenticated message is checked against its own engine's notion (TEngineTimes). A message
  // the decoder could not read at all (Malformed) is no concern of the engine: Passed.
  TUsmOutcome Check(const TSNMPRec& Record, bool Decoded, TClock::time_point Now = TClock::now());

  TLocalEngine& Local() { return FLocal; }
  const TLocalEngine& Local() const { return FLocal; }
  const TUsmStats& Stats() const { return FStats; }

 private:
  TLocalEngine FLocal;
  TEngineTimes FRemote;
  TUsmStats FStats;
};
