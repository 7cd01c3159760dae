// What the console tells of the message versions it accepts: which at the start, and, the first
// time a message of a version it does not accept arrives, the configuration line that shows them,
// so that a notification nobody configured for is not only a count of "not accepted".
#pragma once

#include <optional>
#include <string>

#include "app/core/ignoredcounts.h"
#include "app/core/trapreceiver.h"

// "accepting SNMPv1 traps", "accepting SNMPv1 traps and SNMPv2c and SNMPv3 notifications", ...
std::string AcceptedVersionsText(const TAcceptedVersions& Accepted);

class TAcceptHints {
 public:
  // ConfigurationFile: the file read, empty when there was none.
  TAcceptHints(TAcceptedVersions Accepted, std::string ConfigurationFile);

  // For a datagram ignored for Reason with Detail ("SNMPv2c SNMPv2-Trap", "SNMPv1 trap"): the hint,
  // the first time a message of that version is not accepted; nothing otherwise.
  std::optional<std::string> Hint(TIgnoreReason Reason, const std::string& Detail);

 private:
  TAcceptedVersions FAccepted;
  std::string FConfigurationFile;
  TAcceptedVersions FHinted{false, false, false};
};
