// A shown trap as one line of JSON, for log shippers and the journal, which then need not parse
// the entry's tabs. The fields, which stay as they are:
//   time          the local time the entry is dated with, ISO 8601 with the UTC offset
//   agent         the agent address the trap carries; sender: the address it came from
//   version       the message's SNMP version: "1", "2c", "3" (another version field, its number)
//   pdu           the PDU it came in: "trap" (SNMPv1 Trap-PDU), "v2trap" (SNMPv2-Trap), "inform"
//                 (InformRequest)
//   family, trap  the device family ("Velmora", "Castrel", "Castrel-") and the trap's name (the
//                 generic trap's for generic 0 to 5), as the entry shows them (for another
//                 enterprise's trap a MIB names: its module and notification); null where the
//                 catalogue does not know them
//   module, notification  the MIB module and the name of the notification the trap stands for,
//                 where a module loaded defines it (for the maker's traps too); else null
//   enterprise    the enterprise identifier; generic: the generic-trap code; specific: the
//                 specific-trap code
//   uptime_ticks  the device's uptime in hundredths of a second (unsigned); uptime: as text
//   bindings      one object a binding: oid, name (its name from the MIB modules loaded,
//                 "ifOperStatus.3"; null where none names it), tag (the value's BER tag), type
//                 (its SMI type's name: "INTEGER", "OCTET STRING", "OBJECT IDENTIFIER",
//                 "IpAddress", "Counter32", "Gauge32", "TimeTicks", "Opaque", "Counter64", "NULL",
//                 ...; "0xNN" for another tag), value (a JSON number for INTEGER, Counter32,
//                 Gauge32, TimeTicks and Counter64; for an OCTET STRING that is not text
//                 (IsBinaryOctets) its octets as HexPairs; else the value's text), hex (only for an
//                 OCTET STRING: all its octets as HexPairs) and line (the binding's line in the
//                 entry: "ifOperStatus.3: down(2)"); the bindings the entry shows (bindingbudget.h)
//   bindings_not_shown  only when the entry leaves bindings out: how many
//   severity      "critical", "major", "minor", "warning", "info" or "clear" (rulematch.h); null
//                 where no rule gives one and the trap has no default
// Texts from devices are given in UTF-8, read as UTF-8 where they are UTF-8 text and as code page
// 1252 otherwise (IsUtf8Text), and escaped as JSON requires; control characters are always escaped,
// so no octet can break the line or disturb a terminal.
#pragma once

#include <string>

#include "app/core/trap.h"

// The object, without a line end.
std::string TrapJson(const TTrap& Trap);

// The version field as the JSON's "version" names it: "1", "2c", "3", or another number.
std::string SnmpVersionText(int32_t Version);
// The PDU as the JSON's "pdu" names it: "trap", "v2trap", "inform".
const char* PduText(TPduKind Pdu);
