/*
 * Judges a message after decoding, by the decoder's failure, the engine ID and the time window,
 * and counts what does not pass. A reportable message is held against the local engine, another
 * one against what FRemote knows of its sender. Check fills the counters that Text puts into
 * words.
 */
#include "snmp/usmengine.h"

#include <cstdlib>

#include "snmp/snmprec.h"

const char* UsmOutcomeText(TUsmOutcome Outcome) {
  switch (Outcome) {
    case TUsmOutcome::Passed:
      return DecodeFailureText(TDecodeFailure::None);
    case TUsmOutcome::UnknownEngineId:
      return "unknown engine ID";
    case TUsmOutcome::NotInTimeWindow:
      return "outside the time window";
    case TUsmOutcome::UnknownUserName:
      return DecodeFailureText(TDecodeFailure::UnknownUser);
    case TUsmOutcome::UnsupportedSecurityLevel:
      return DecodeFailureText(TDecodeFailure::SecurityLevel);
    case TUsmOutcome::WrongDigest:
      return DecodeFailureText(TDecodeFailure::WrongDigest);
    case TUsmOutcome::DecryptionError:
      return DecodeFailureText(TDecodeFailure::CannotDecrypt);
  }
  return "";
}

// One unknown user name and two wrong digests give "1 unknown user name, 2 wrong digests"; with
// nothing counted the text is empty.
std::string TUsmStats::Text() const {
  // In the order of RFC 3414's usmStats objects, each as one and as many.
  static constexpr struct {
    TUsmOutcome Outcome;
    const char* One;
    const char* Many;
  } Names[] = {
      {TUsmOutcome::UnsupportedSecurityLevel, "unsupported security level", "unsupported security levels"},
      {TUsmOutcome::NotInTimeWindow, "not in time window", "not in time windows"},
      {TUsmOutcome::UnknownUserName, "unknown user name", "unknown user names"},
      {TUsmOutcome::UnknownEngineId, "unknown engine ID", "unknown engine IDs"},
      {TUsmOutcome::WrongDigest, "wrong digest", "wrong digests"},
      {TUsmOutcome::DecryptionError, "decryption error", "decryption errors"},
  };
  std::string text;
  for (const auto& name : Names) {
    const uint64_t count = Of(name.Outcome);
    if (count == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(count) + " " + (count == 1 ? name.One : name.Many);
  }
  return text;
}

namespace {

TUsmOutcome OutcomeOf(TDecodeFailure Failure) {
  switch (Failure) {
    case TDecodeFailure::UnknownUser:
      return TUsmOutcome::UnknownUserName;
    case TDecodeFailure::SecurityLevel:
      return TUsmOutcome::UnsupportedSecurityLevel;
    case TDecodeFailure::WrongDigest:
      return TUsmOutcome::WrongDigest;
    case TDecodeFailure::CannotDecrypt:
      return TUsmOutcome::DecryptionError;
    case TDecodeFailure::None:
    case TDecodeFailure::Malformed:
    case TDecodeFailure::InvalidFlags:  // counted by snmpInvalidMsgs (RFC 3412), no usmStats
      break;
  }
  return TUsmOutcome::Passed;
}

}  // namespace

// Passed means only that there is nothing to count: a malformed message gets it too, so the caller
// still has to look at Decoded.
TUsmOutcome TUsmEngine::Check(const TSNMPRec& Record, bool Decoded, TClock::time_point Now) {
  if (!Decoded && Record.Failure == TDecodeFailure::Malformed) return TUsmOutcome::Passed;
  TUsmOutcome outcome = TUsmOutcome::Passed;
  // Tested before the decoder's failure: a reportable message treats this engine as the
  // authoritative one, so a wrong ID is the outcome even when the user was unknown as well.
  if (Record.FlagReportable && Record.AuthEngineID != FLocal.Id()) {
    outcome = TUsmOutcome::UnknownEngineId;
  } else if (!Decoded) {
    outcome = OutcomeOf(Record.Failure);
  } else if (Record.Flags != TV3Flags::NoAuthNoPriv) {
    // Only decoded messages with authentication get here, so unauthenticated clock values do not
    // reach FRemote. For the local engine the boots must be equal and not at the maximum, and the
    // time may differ either way by up to TimeWindow, inclusive; widening to 64 bits first keeps
    // the subtraction from overflowing.
    const bool inWindow =
        Record.FlagReportable
            ? Record.AuthEngineBoots == FLocal.Boots() && FLocal.Boots() != TLocalEngine::MaxBoots &&
                  std::abs(int64_t{Record.AuthEngineTime} - FLocal.Time(Now)) <= TEngineTimes::TimeWindow
            : FRemote.Check(Record.AuthEngineID, Record.AuthEngineBoots, Record.AuthEngineTime, Now);
    if (!inWindow) outcome = TUsmOutcome::NotInTimeWindow;
  }
  if (outcome != TUsmOutcome::Passed) FStats.Add(outcome);
  return outcome;
}
