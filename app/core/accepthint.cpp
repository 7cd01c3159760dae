/*
 * Builds the line that names the accepted versions, and the hints that give the configuration line
 * for a message that was ignored. Hint picks its case from the reason and the detail text; a flag
 * for each version and one for enterprises limit each kind of hint to one telling.
 */
#include "app/core/accepthint.h"

#include <utility>
#include <vector>

namespace {

std::string AcceptLine(const TAcceptedVersions& Accepted) {
  std::string line = "accept =";
  if (Accepted.V1) line += " v1";
  if (Accepted.V2c) line += " v2c";
  if (Accepted.V3) line += " v3";
  return line;
}

}  // namespace

std::string AcceptedVersionsText(const TAcceptedVersions& Accepted, const TEnterpriseSelection& Enterprises) {
  std::vector<std::string> notifications;
  if (Accepted.V2c) notifications.emplace_back("SNMPv2c");
  if (Accepted.V3) notifications.emplace_back("SNMPv3");
  std::string text = "accepting ";
  if (Accepted.V1) text += "SNMPv1 traps";
  if (!notifications.empty()) {
    if (Accepted.V1) text += " and ";
    text += notifications[0] + (notifications.size() > 1 ? " and " + notifications[1] : "") + " notifications";
  }
  if (!Accepted.V1 && notifications.empty()) return text + "nothing";
  if (Enterprises.Any || !Enterprises.Prefixes.empty() || !Enterprises.Maker) text += " of " + Enterprises.Text();
  return text;
}

TAcceptHints::TAcceptHints(TAcceptedVersions Accepted, std::string ConfigurationFile)
    : FAccepted(Accepted), FConfigurationFile(std::move(ConfigurationFile)) {}

std::optional<std::string> TAcceptHints::Hint(TIgnoreReason Reason, const std::string& Detail) {
  const std::string where =
      FConfigurationFile.empty() ? "a configuration file (dovrane --help tells where)" : FConfigurationFile;
  if (Reason == TIgnoreReason::OtherEnterprise) {
    if (std::exchange(FHintedEnterprise, true)) return std::nullopt;
    return "traps of enterprise " + Detail + " are not shown: \"enterprises = any\" (or maker and " + Detail +
           ") under [notifications] in " + where + " shows them";
  }
  if (Reason != TIgnoreReason::NotAccepted) return std::nullopt;
  // Detail ends with the type of the message; an SNMPv2c or SNMPv3 message of another type gets no
  // hint.
  const bool notification = Detail.ends_with(" SNMPv2-Trap") || Detail.ends_with(" InformRequest");
  // Starts from what is accepted now, so that the suggested line adds a version without losing
  // one: with only v1 accepted, an SNMPv2c notification gives "accept = v1 v2c".
  TAcceptedVersions wanted = FAccepted;
  bool* hinted = nullptr;
  std::string what;
  if (Detail == "SNMPv1 trap" && !FAccepted.V1) {
    hinted = &FHinted.V1, wanted.V1 = true, what = "SNMPv1 traps are";
  } else if (notification && Detail.starts_with("SNMPv2c ") && !FAccepted.V2c) {
    hinted = &FHinted.V2c, wanted.V2c = true, what = "SNMPv2c notifications are";
  } else if (notification && Detail.starts_with("SNMPv3 ") && !FAccepted.V3) {
    hinted = &FHinted.V3, wanted.V3 = true, what = "SNMPv3 notifications are";
  }
  // The pointer is still null when the version is already accepted or the detail matches no case;
  // otherwise the exchange marks the version as told.
  if (!hinted || std::exchange(*hinted, true)) return std::nullopt;
  return what + " not accepted: \"" + AcceptLine(wanted) + "\" under [notifications] in " + where + " shows them";
}
