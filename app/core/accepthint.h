// What the console tells of the messages it accepts: which versions (and enterprises) at the start,
// and, the first time a message of a version it does not accept or a trap of an enterprise it does
// not show arrives, the configuration line that shows them, so that a notification nobody
// configured for is not only a count of "not accepted" or "of another enterprise".
#pragma once

#include <optional>
#include <string>

#include "app/core/ignoredcounts.h"
#include "app/core/trapcatalogue.h"
#include "app/core/trapreceiver.h"

// "accepting SNMPv1 traps", "accepting SNMPv1 traps and SNMPv2c and SNMPv3 notifications", ...,
// with " of any enterprise" or " of 1.3.6.1.4.1.9 and the maker's enterprise" where Enterprises is
// not the maker's alone.
std::string AcceptedVersionsText(const TAcceptedVersions& Accepted, const TEnterpriseSelection& Enterprises = {});

class TAcceptHints {
 public:
  // ConfigurationFile: the file read, empty when there was none.
  TAcceptHints(TAcceptedVersions Accepted, std::string ConfigurationFile);

  // For a datagram ignored for Reason with Detail ("SNMPv2c SNMPv2-Trap", "SNMPv1 trap"; for a trap
  // of another enterprise, the enterprise): the hint, the first time a message of that version is
  // not accepted or the first time a trap's enterprise is not shown; nothing otherwise.
  std::optional<std::string> Hint(TIgnoreReason Reason, const std::string& Detail);

 private:
  TAcceptedVersions FAccepted;
  std::string FConfigurationFile;
  TAcceptedVersions FHinted{false, false, false};
  bool FHintedEnterprise = false;
};
