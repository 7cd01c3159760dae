// Datagrams received and not shown, counted by why: every datagram that arrives is either shown
// or counted here, so that traps dropped for a setting or a fault never vanish without a word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum class TIgnoreReason : uint8_t {
  Undecodable,      // not an SNMP message the decoder can read, or one whose PDU is none of SNMP's
  SecurityCheck,    // SNMPv3: unknown engine or user, a level the user may not use, wrong digest, cannot decrypt,
                    // outside the time window
  NotAccepted,      // a notification of a version not accepted, or a PDU that is no notification
  OtherEnterprise,  // a trap of another maker's enterprise
  RepeatedInform,   // an InformRequest shown already, sent again because the answer did not reach its sender
};

// "not decodable", "failed the security check", "not accepted", "of another enterprise", "repeated
// inform".
const char* IgnoreReasonText(TIgnoreReason Reason);

class TIgnoredCounts {
 public:
  void Add(TIgnoreReason Reason) { ++FCounts[static_cast<size_t>(Reason)]; }
  uint64_t Of(TIgnoreReason Reason) const { return FCounts[static_cast<size_t>(Reason)]; }
  uint64_t Total() const;
  // The counts that are not zero, in the order of the reasons: "2 not decodable, 1 of another
  // enterprise"; empty when nothing was ignored.
  std::string ByReason() const;

 private:
  static constexpr size_t ReasonCount = 5;
  std::array<uint64_t, ReasonCount> FCounts{};
};
