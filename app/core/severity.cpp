/*
 * Constant tables tie severities to their words and give traps their defaults; nothing here
 * changes at run time. A default comes from the generic code when that is in range, else from the
 * trap's name, but only under the maker's enterprise subtree.
 */
#include "app/core/severity.h"

#include <algorithm>
#include <array>

#include "app/core/trap.h"
#include "app/core/trapcatalogue.h"

namespace {

struct TNamedSeverity {
  std::string_view Name;
  TSeverity Severity;
};

// The names must stay in lower case, because SeverityNamed folds only the word it is given. None
// has no row, so no word leads to it and SeverityName finds no name for it.
constexpr std::array<TNamedSeverity, 6> Words{{{"clear", TSeverity::Clear},
                                               {"info", TSeverity::Info},
                                               {"warning", TSeverity::Warning},
                                               {"minor", TSeverity::Minor},
                                               {"major", TSeverity::Major},
                                               {"critical", TSeverity::Critical}}};

// RFC 1157's generic traps by code.
constexpr std::array<TSeverity, 6> GenericDefaults{TSeverity::Warning, TSeverity::Warning, TSeverity::Major,
                                                   TSeverity::Clear,   TSeverity::Minor,   TSeverity::Major};

// The maker's traps of both families by name, sorted by name for a binary search.
constexpr auto MakerDefaults = [] {
  // The size must follow the number of rows: a larger one would add rows with an empty name and
  // None, and a smaller one does not compile.
  std::array<TNamedSeverity, 42> table{{
      {"Authentication failure", TSeverity::Minor},
      {"Autobauding completed", TSeverity::Info},
      {"Autobauding started", TSeverity::Info},
      {"Channel connected", TSeverity::Clear},
      {"Channel disconnected", TSeverity::Major},
      {"Channel memory full", TSeverity::Major},
      {"Channel quiet", TSeverity::Warning},
      {"Cipher configuration error", TSeverity::Major},
      {"Comfort trap", TSeverity::Info},
      {"Destination connected", TSeverity::Clear},
      {"Destination disconnected", TSeverity::Major},
      {"FTP authentication failure", TSeverity::Minor},
      {"FTP client connected", TSeverity::Info},
      {"FTP client disconnected", TSeverity::Info},
      {"Global memory full", TSeverity::Major},
      {"IP address assigned", TSeverity::Info},
      {"Live access connected", TSeverity::Info},
      {"Live access disconnected", TSeverity::Info},
      {"Lua rebooted", TSeverity::Warning},
      {"Memory full", TSeverity::Major},
      {"Memory not full", TSeverity::Clear},
      {"Powerfail", TSeverity::Critical},
      {"Reboot request", TSeverity::Warning},
      {"Reconfigured", TSeverity::Info},
      {"Running", TSeverity::Info},
      {"Running on battery", TSeverity::Major},
      {"Running on mains", TSeverity::Clear},
      {"SMTP connected", TSeverity::Info},
      {"SMTP failure", TSeverity::Minor},
      {"SMTP socket failure", TSeverity::Minor},
      {"SMTP success", TSeverity::Clear},
      {"Secret mismatch", TSeverity::Minor},
      {"Source connected", TSeverity::Clear},
      {"Source disconnected", TSeverity::Major},
      {"Source quiet", TSeverity::Warning},
      {"Source sending", TSeverity::Clear},
      {"TCP1 failed to connect", TSeverity::Major},
      {"TCP2 failed to connect", TSeverity::Major},
      {"Temperature high", TSeverity::Major},
      {"Temperature low", TSeverity::Major},
      {"User message", TSeverity::Info},
      {"Weblock mismatch", TSeverity::Minor},
  }};
  // Sorting here, while compiling, lets rows be added in any place. The order is by octet,
  // capitals before small letters, so "SMTP success" comes before "Secret mismatch". The search in
  // DefaultSeverity compares the same way and depends on it.
  std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  return table;
}();

// Folds ASCII letters only, whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view SeverityName(TSeverity Severity) {
  for (const TNamedSeverity& word : Words)
    if (word.Severity == Severity) return word.Name;
  return {};
}

std::optional<TSeverity> SeverityNamed(std::string_view Word) {
  // Both ends are given to std::equal, so lengths must agree too: "CRITICAL" matches, while "crit"
  // and an empty word do not.
  for (const TNamedSeverity& known : Words)
    if (std::equal(Word.begin(), Word.end(), known.Name.begin(), known.Name.end(),
                   [](char a, char b) { return Lower(a) == b; }))
      return known.Severity;
  return std::nullopt;
}

// The code indexes the table directly: 2 gives Major, 3 gives Clear. A negative code, or one from
// 6 up, goes on to the search by name.
TSeverity DefaultSeverity(const TTrap& Trap) {
  if (Trap.Generic >= 0 && Trap.Generic < static_cast<int32_t>(GenericDefaults.size()))
    return GenericDefaults[static_cast<size_t>(Trap.Generic)];
  // Another vendor's trap of the same name means what its vendor says.
  if (Trap.Name.empty() || !Trap.Enterprise.starts_with(TTrapCatalogue::MakerSubtree)) return TSeverity::None;
  // The search stops at the first row not below the name, which need not be equal: "Power" stops
  // at "Powerfail". Hence the comparison before the row is used. It is exact, case included.
  const auto found =
      std::lower_bound(MakerDefaults.begin(), MakerDefaults.end(), Trap.Name,
                       [](const TNamedSeverity& row, const std::string& name) { return row.Name < name; });
  return found != MakerDefaults.end() && found->Name == Trap.Name ? found->Severity : TSeverity::None;
}

// The codes cannot be computed from the enum's order: Clear ranks below Info there, yet gets 5,
// the graver code, against Info's 6.
int SyslogSeverityCode(TSeverity Severity) {
  switch (Severity) {
    case TSeverity::Critical:
      return 2;
    case TSeverity::Major:
      return 3;
    case TSeverity::Minor:
    case TSeverity::Warning:
      return 4;
    case TSeverity::Info:
      return 6;
    case TSeverity::Clear:
    case TSeverity::None:
      // Both leave the switch for the 5 below it.
      break;
  }
  return 5;
}
