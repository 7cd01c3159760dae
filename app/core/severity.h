// How grave a trap is: what a rule gives it, or its default for the maker's traps and the
// standard notifications. The pane colours an entry's first line by it, the console tags it, the
// JSON and syslog carry it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

class TTrap;

// Ordered from the least grave up; None: no rule gives one and the trap has no default.
enum class TSeverity : uint8_t { None, Clear, Info, Warning, Minor, Major, Critical };

// "critical", "major", "minor", "warning", "info", "clear"; "" for None.
std::string_view SeverityName(TSeverity Severity);

// The severity a word names, in any case; nothing for any other word ("none" included).
std::optional<TSeverity> SeverityNamed(std::string_view Word);

// The default of a trap the catalogue has named: the six generic traps of RFC 1157 whatever their
// enterprise (coldStart and warmStart warning, linkDown major, linkUp clear, authenticationFailure
// minor, egpNeighborLoss major) and the maker's traps by name (Powerfail critical, Running info,
// Temperature high major, ...: the table in severity.cpp, and the README); None for the rest.
TSeverity DefaultSeverity(const TTrap& Trap);

// The RFC 5424 severity code: critical 2 (Critical), major 3 (Error), minor and warning 4
// (Warning), clear and None 5 (Notice), info 6 (Informational).
int SyslogSeverityCode(TSeverity Severity);
