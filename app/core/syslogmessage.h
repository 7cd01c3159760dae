// A trap as an RFC 5424 syslog message, for a rule's forward:
//
//   <PRI>1 TIMESTAMP HOSTNAME dovrane - MSGID [trap@8743 ...] BOM MSG
//
// - PRI: the facility times 8 plus the severity's code (SyslogSeverityCode).
// - TIMESTAMP: the time the trap was received, RFC 3339 with the local UTC offset.
// - HOSTNAME: the trap's agent address (PRINTUSASCII; "-" when empty).
// - MSGID: the trap's name as the entry shows it ("Powerfail", "Specific:12"), each octet outside
//   PRINTUSASCII (a blank, say) as "_", at most 32 octets.
// - STRUCTURED-DATA: one element, SD-ID "trap@8743" (the maker's private enterprise number), with
//   sender, agent, enterprise, generic, specific and, when the trap has one, severity. Each value
//   is UTF-8 with '"', '\' and ']' escaped by a backslash (RFC 5424 section 6.3.3), at most 256
//   octets of it.
// - MSG: the byte order mark, then the entry's first line in UTF-8 with its TABs and other control
//   characters as blanks, at most 1024 octets of it.
// Device text is read as UTF-8 where it is UTF-8 text, else as code page 1252 (IsUtf8Text); a cut
// never splits a character.
#pragma once

#include <string>
#include <string_view>

#include "app/core/severity.h"
#include "app/core/trap.h"

// The maker's private enterprise number, which names the structured data's SD-ID.
inline constexpr std::string_view SyslogSdId = "trap@8743";

std::string SyslogMessage(const TTrap& Trap, TSeverity Severity, std::string_view FirstLine, int Facility);

// Message framed for a stream by octet counting (RFC 6587 section 3.4.1; RFC 5425's framing):
// its length in decimal, a space, the message.
std::string OctetCounted(std::string_view Message);
