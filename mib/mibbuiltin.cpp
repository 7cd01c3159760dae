/*
 * Supplies fourteen common SNMP modules as MIB source text compiled into the program, so that they
 * need no files on disk. BuiltinMibTexts pairs the raw string constants with their module names in
 * a fixed order, and BuiltinMibModules runs them through ParseMibText in that order and keeps the
 * parsed modules. Both lists are built once, on first use, and shared by reference afterwards. The
 * texts are abridged: objects such as sysDescr have no DESCRIPTION clause, and macro bodies are
 * empty. Modules refer to one another through IMPORTS, so a name removed from one text can leave
 * another text's import without its definition.
 */
#include "mib/mibbuiltin.h"

namespace {

// The SMI of SNMPv2 (RFC 2578): the well-known nodes, the macros' names and the base types.
constexpr std::string_view SnmpV2Smi = R"mib(
SNMPv2-SMI DEFINITIONS ::= BEGIN

org            OBJECT IDENTIFIER ::= { iso 3 }
dod            OBJECT IDENTIFIER ::= { org 6 }
internet       OBJECT IDENTIFIER ::= { dod 1 }
directory      OBJECT IDENTIFIER ::= { internet 1 }
mgmt           OBJECT IDENTIFIER ::= { internet 2 }
mib-2          OBJECT IDENTIFIER ::= { mgmt 1 }
transmission   OBJECT IDENTIFIER ::= { mib-2 10 }
experimental   OBJECT IDENTIFIER ::= { internet 3 }
private        OBJECT IDENTIFIER ::= { internet 4 }
enterprises    OBJECT IDENTIFIER ::= { private 1 }
security       OBJECT IDENTIFIER ::= { internet 5 }
snmpV2         OBJECT IDENTIFIER ::= { internet 6 }
snmpDomains    OBJECT IDENTIFIER ::= { snmpV2 1 }
snmpProxys     OBJECT IDENTIFIER ::= { snmpV2 2 }
snmpModules    OBJECT IDENTIFIER ::= { snmpV2 3 }
zeroDotZero    OBJECT IDENTIFIER ::= { 0 0 }

-- Only the names: the loader knows what each macro's clauses mean.
MODULE-IDENTITY MACRO ::= BEGIN END
OBJECT-IDENTITY MACRO ::= BEGIN END
OBJECT-TYPE MACRO ::= BEGIN END
NOTIFICATION-TYPE MACRO ::= BEGIN END

ObjectName ::= OBJECT IDENTIFIER
NotificationName ::= OBJECT IDENTIFIER
ObjectSyntax ::= CHOICE { simple SimpleSyntax, application-wide ApplicationSyntax }
SimpleSyntax ::= CHOICE { integer-value INTEGER, string-value OCTET STRING, objectID-value OBJECT IDENTIFIER }
ApplicationSyntax ::= CHOICE { ipAddress-value IpAddress, counter-value Counter32, timeticks-value TimeTicks,
                               arbitrary-value Opaque, big-counter-value Counter64, unsigned-integer-value Unsigned32 }
Integer32 ::= INTEGER (-2147483648..2147483647)
IpAddress ::= [APPLICATION 0] IMPLICIT OCTET STRING (SIZE (4))
Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)
Gauge32 ::= [APPLICATION 2] IMPLICIT INTEGER (0..4294967295)
Unsigned32 ::= [APPLICATION 2] IMPLICIT INTEGER (0..4294967295)
TimeTicks ::= [APPLICATION 3] IMPLICIT INTEGER (0..4294967295)
Opaque ::= [APPLICATION 4] IMPLICIT OCTET STRING
Counter64 ::= [APPLICATION 6] IMPLICIT INTEGER (0..18446744073709551615)
ExtUTCTime ::= OCTET STRING (SIZE (11 | 13))

END
)mib";

// SNMPv2's textual conventions (RFC 2579) with their hints and enumerations.
constexpr std::string_view SnmpV2Tc = R"mib(
SNMPv2-TC DEFINITIONS ::= BEGIN

IMPORTS TimeTicks FROM SNMPv2-SMI;

TEXTUAL-CONVENTION MACRO ::= BEGIN END

DisplayString ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "255a"
    STATUS       current
    DESCRIPTION  "Text in the NVT ASCII character set."
    SYNTAX       OCTET STRING (SIZE (0..255))

PhysAddress ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "1x:"
    STATUS       current
    DESCRIPTION  "A media or physical-level address."
    SYNTAX       OCTET STRING

MacAddress ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "1x:"
    STATUS       current
    DESCRIPTION  "An IEEE 802 MAC address in canonical order."
    SYNTAX       OCTET STRING (SIZE (6))

TruthValue ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A boolean."
    SYNTAX       INTEGER { true(1), false(2) }

TestAndIncr ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A spin lock."
    SYNTAX       INTEGER (0..2147483647)

AutonomousType ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "An independently extensible type identifier."
    SYNTAX       OBJECT IDENTIFIER

InstancePointer ::= TEXTUAL-CONVENTION
    STATUS       obsolete
    DESCRIPTION  "A pointer to an instance of an object."
    SYNTAX       OBJECT IDENTIFIER

VariablePointer ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A pointer to an instance of an object."
    SYNTAX       OBJECT IDENTIFIER

RowPointer ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A pointer to a conceptual row."
    SYNTAX       OBJECT IDENTIFIER

RowStatus ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "The state of a conceptual row."
    SYNTAX       INTEGER { active(1), notInService(2), notReady(3), createAndGo(4), createAndWait(5), destroy(6) }

TimeStamp ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "The value of sysUpTime when something happened."
    SYNTAX       TimeTicks

TimeInterval ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A period of time in hundredths of a second."
    SYNTAX       INTEGER (0..2147483647)

DateAndTime ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "2d-1d-1d,1d:1d:1d.1d,1a1d:1d"
    STATUS       current
    DESCRIPTION  "A date and time, with or without the offset from UTC."
    SYNTAX       OCTET STRING (SIZE (8 | 11))

StorageType ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "How a conceptual row is kept."
    SYNTAX       INTEGER { other(1), volatile(2), nonVolatile(3), permanent(4), readOnly(5) }

TDomain ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A kind of transport service."
    SYNTAX       OBJECT IDENTIFIER

TAddress ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A transport service address."
    SYNTAX       OCTET STRING (SIZE (1..255))

END
)mib";

// The conformance macros of RFC 2580.
constexpr std::string_view SnmpV2Conf = R"mib(
SNMPv2-CONF DEFINITIONS ::= BEGIN
OBJECT-GROUP MACRO ::= BEGIN END
NOTIFICATION-GROUP MACRO ::= BEGIN END
MODULE-COMPLIANCE MACRO ::= BEGIN END
AGENT-CAPABILITIES MACRO ::= BEGIN END
END
)mib";

// The SMI of SNMPv1 (RFC 1155), the concise OBJECT-TYPE (RFC 1212) and TRAP-TYPE (RFC 1215).
constexpr std::string_view Rfc1155Smi = R"mib(
RFC1155-SMI DEFINITIONS ::= BEGIN

org            OBJECT IDENTIFIER ::= { iso 3 }
dod            OBJECT IDENTIFIER ::= { org 6 }
internet       OBJECT IDENTIFIER ::= { dod 1 }
directory      OBJECT IDENTIFIER ::= { internet 1 }
mgmt           OBJECT IDENTIFIER ::= { internet 2 }
experimental   OBJECT IDENTIFIER ::= { internet 3 }
private        OBJECT IDENTIFIER ::= { internet 4 }
enterprises    OBJECT IDENTIFIER ::= { private 1 }

OBJECT-TYPE MACRO ::= BEGIN END

ObjectName ::= OBJECT IDENTIFIER
ObjectSyntax ::= CHOICE { simple SimpleSyntax, application-wide ApplicationSyntax }
SimpleSyntax ::= CHOICE { number INTEGER, string OCTET STRING, object OBJECT IDENTIFIER, empty NULL }
ApplicationSyntax ::= CHOICE { address NetworkAddress, counter Counter, gauge Gauge, ticks TimeTicks, arbitrary Opaque }
NetworkAddress ::= CHOICE { internet IpAddress }
IpAddress ::= [APPLICATION 0] IMPLICIT OCTET STRING (SIZE (4))
Counter ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)
Gauge ::= [APPLICATION 2] IMPLICIT INTEGER (0..4294967295)
TimeTicks ::= [APPLICATION 3] IMPLICIT INTEGER (0..4294967295)
Opaque ::= [APPLICATION 4] IMPLICIT OCTET STRING

END
)mib";

// RFC1213-MIB below imports OBJECT-TYPE from this module, so the hyphenated name RFC-1212 has to
// stay exactly as that IMPORTS clause spells it. RFC1155-SMI declares the same macro name, which
// lets an SMIv1 module name either one as the source. The body is empty because only the name is
// needed for an import.
constexpr std::string_view Rfc1212 = R"mib(
RFC-1212 DEFINITIONS ::= BEGIN
OBJECT-TYPE MACRO ::= BEGIN END
END
)mib";

// Declares just the name TRAP-TYPE, for SMIv1 modules that import it from RFC-1215. None of the
// other built-in texts does: the generic traps are written here as NOTIFICATION-TYPE under
// snmpTraps. They are spread over three modules, with coldStart(1), warmStart(2) and
// authenticationFailure(5) in SNMPv2-MIB, linkDown(3) and linkUp(4) in IF-MIB, and
// egpNeighborLoss(6) in RFC1213-MIB. With iso as 1, coldStart works out as 1.3.6.1.6.3.1.1.5.1.
constexpr std::string_view Rfc1215 = R"mib(
RFC-1215 DEFINITIONS ::= BEGIN
TRAP-TYPE MACRO ::= BEGIN END
END
)mib";

// SNMPv2-MIB (RFC 3418): the system group, the objects every notification carries, and the
// generic notifications.
constexpr std::string_view SnmpV2Mib = R"mib(
SNMPv2-MIB DEFINITIONS ::= BEGIN

IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE, TimeTicks, Integer32, snmpModules, mib-2
        FROM SNMPv2-SMI
    DisplayString, TimeStamp
        FROM SNMPv2-TC;

snmpMIB MODULE-IDENTITY
    LAST-UPDATED "200210160000Z"
    ORGANIZATION "IETF"
    CONTACT-INFO "-"
    DESCRIPTION  "The SNMP entity's own objects (a subset)."
    ::= { snmpModules 1 }

snmpMIBObjects OBJECT IDENTIFIER ::= { snmpMIB 1 }
system         OBJECT IDENTIFIER ::= { mib-2 1 }
snmp           OBJECT IDENTIFIER ::= { mib-2 11 }

sysDescr       OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) MAX-ACCESS read-only STATUS current ::= { system 1 }
sysObjectID    OBJECT-TYPE SYNTAX OBJECT IDENTIFIER MAX-ACCESS read-only STATUS current ::= { system 2 }
sysUpTime      OBJECT-TYPE SYNTAX TimeTicks MAX-ACCESS read-only STATUS current ::= { system 3 }
sysContact     OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) MAX-ACCESS read-write STATUS current ::= { system 4 }
sysName        OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) MAX-ACCESS read-write STATUS current ::= { system 5 }
sysLocation    OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) MAX-ACCESS read-write STATUS current ::= { system 6 }
sysServices    OBJECT-TYPE SYNTAX INTEGER (0..127) MAX-ACCESS read-only STATUS current ::= { system 7 }
sysORLastChange OBJECT-TYPE SYNTAX TimeStamp MAX-ACCESS read-only STATUS current ::= { system 8 }

snmpEnableAuthenTraps OBJECT-TYPE
    SYNTAX INTEGER { enabled(1), disabled(2) } MAX-ACCESS read-write STATUS current ::= { snmp 30 }

snmpTrap       OBJECT IDENTIFIER ::= { snmpMIBObjects 4 }
snmpTrapOID    OBJECT-TYPE SYNTAX OBJECT IDENTIFIER MAX-ACCESS accessible-for-notify STATUS current ::= { snmpTrap 1 }
snmpTrapEnterprise OBJECT-TYPE SYNTAX OBJECT IDENTIFIER MAX-ACCESS accessible-for-notify STATUS current
    ::= { snmpTrap 3 }

snmpTraps      OBJECT IDENTIFIER ::= { snmpMIBObjects 5 }
coldStart      NOTIFICATION-TYPE STATUS current ::= { snmpTraps 1 }
warmStart      NOTIFICATION-TYPE STATUS current ::= { snmpTraps 2 }
authenticationFailure NOTIFICATION-TYPE STATUS current ::= { snmpTraps 5 }

END
)mib";

// The interface types IANA numbers (a subset: the first ones and the most common since).
constexpr std::string_view IanaIfTypeMib = R"mib(
IANAifType-MIB DEFINITIONS ::= BEGIN

IMPORTS MODULE-IDENTITY, mib-2 FROM SNMPv2-SMI
        TEXTUAL-CONVENTION FROM SNMPv2-TC;

ianaifType MODULE-IDENTITY
    LAST-UPDATED "200005310000Z" ORGANIZATION "IANA" CONTACT-INFO "-" DESCRIPTION "Interface types."
    ::= { mib-2 30 }

IANAifType ::= TEXTUAL-CONVENTION
    STATUS current
    DESCRIPTION "The type of an interface."
    SYNTAX INTEGER {
        other(1), regular1822(2), hdh1822(3), ddnX25(4), rfc877x25(5), ethernetCsmacd(6),
        iso88023Csmacd(7), iso88024TokenBus(8), iso88025TokenRing(9), iso88026Man(10), starLan(11),
        proteon10Mbit(12), proteon80Mbit(13), hyperchannel(14), fddi(15), lapb(16), sdlc(17), ds1(18),
        e1(19), basicISDN(20), primaryISDN(21), propPointToPointSerial(22), ppp(23),
        softwareLoopback(24), eon(25), ethernet3Mbit(26), nsip(27), slip(28), ultra(29), ds3(30),
        sip(31), frameRelay(32), propVirtual(53), fastEther(62), ieee80211(71), gigabitEthernet(117),
        tunnel(131), l2vlan(135), l3ipvlan(136), ieee8023adLag(161), mpls(166), bridge(209)
    }

END
)mib";

// IF-MIB (RFC 2863): the interfaces table and its extension, and linkDown and linkUp.
constexpr std::string_view IfMib = R"mib(
IF-MIB DEFINITIONS ::= BEGIN

IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, Counter32, Gauge32, Counter64, Integer32, TimeTicks, mib-2,
    NOTIFICATION-TYPE FROM SNMPv2-SMI
    TEXTUAL-CONVENTION, DisplayString, PhysAddress, TruthValue, TimeStamp FROM SNMPv2-TC
    snmpTraps FROM SNMPv2-MIB
    IANAifType FROM IANAifType-MIB;

ifMIB MODULE-IDENTITY
    LAST-UPDATED "200006140000Z" ORGANIZATION "IETF" CONTACT-INFO "-" DESCRIPTION "Interfaces (a subset)."
    ::= { mib-2 31 }

ifMIBObjects OBJECT IDENTIFIER ::= { ifMIB 1 }
interfaces   OBJECT IDENTIFIER ::= { mib-2 2 }

OwnerString ::= TEXTUAL-CONVENTION DISPLAY-HINT "255a" STATUS deprecated DESCRIPTION "An owner."
    SYNTAX OCTET STRING (SIZE (0..255))
InterfaceIndex ::= TEXTUAL-CONVENTION DISPLAY-HINT "d" STATUS current DESCRIPTION "An interface's index."
    SYNTAX Integer32 (1..2147483647)
InterfaceIndexOrZero ::= TEXTUAL-CONVENTION DISPLAY-HINT "d" STATUS current DESCRIPTION "An index, or none."
    SYNTAX Integer32 (0..2147483647)

ifNumber OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current ::= { interfaces 1 }
ifTable  OBJECT-TYPE SYNTAX SEQUENCE OF IfEntry MAX-ACCESS not-accessible STATUS current ::= { interfaces 2 }
ifEntry  OBJECT-TYPE SYNTAX IfEntry MAX-ACCESS not-accessible STATUS current INDEX { ifIndex } ::= { ifTable 1 }

IfEntry ::= SEQUENCE {
    ifIndex InterfaceIndex, ifDescr DisplayString, ifType IANAifType, ifMtu Integer32, ifSpeed Gauge32,
    ifPhysAddress PhysAddress, ifAdminStatus INTEGER, ifOperStatus INTEGER, ifLastChange TimeTicks,
    ifInOctets Counter32, ifInUcastPkts Counter32, ifInNUcastPkts Counter32, ifInDiscards Counter32,
    ifInErrors Counter32, ifInUnknownProtos Counter32, ifOutOctets Counter32, ifOutUcastPkts Counter32,
    ifOutNUcastPkts Counter32, ifOutDiscards Counter32, ifOutErrors Counter32, ifOutQLen Gauge32,
    ifSpecific OBJECT IDENTIFIER }

ifIndex           OBJECT-TYPE SYNTAX InterfaceIndex MAX-ACCESS read-only STATUS current ::= { ifEntry 1 }
ifDescr           OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) MAX-ACCESS read-only STATUS current ::= { ifEntry 2 }
ifType            OBJECT-TYPE SYNTAX IANAifType MAX-ACCESS read-only STATUS current ::= { ifEntry 3 }
ifMtu             OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current ::= { ifEntry 4 }
ifSpeed           OBJECT-TYPE SYNTAX Gauge32 MAX-ACCESS read-only STATUS current ::= { ifEntry 5 }
ifPhysAddress     OBJECT-TYPE SYNTAX PhysAddress MAX-ACCESS read-only STATUS current ::= { ifEntry 6 }
ifAdminStatus     OBJECT-TYPE SYNTAX INTEGER { up(1), down(2), testing(3) }
                  MAX-ACCESS read-write STATUS current ::= { ifEntry 7 }
ifOperStatus      OBJECT-TYPE
                  SYNTAX INTEGER { up(1), down(2), testing(3), unknown(4), dormant(5), notPresent(6), lowerLayerDown(7) }
                  MAX-ACCESS read-only STATUS current ::= { ifEntry 8 }
ifLastChange      OBJECT-TYPE SYNTAX TimeTicks MAX-ACCESS read-only STATUS current ::= { ifEntry 9 }
ifInOctets        OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 10 }
ifInUcastPkts     OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 11 }
ifInNUcastPkts    OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS deprecated ::= { ifEntry 12 }
ifInDiscards      OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 13 }
ifInErrors        OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 14 }
ifInUnknownProtos OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 15 }
ifOutOctets       OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 16 }
ifOutUcastPkts    OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 17 }
ifOutNUcastPkts   OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS deprecated ::= { ifEntry 18 }
ifOutDiscards     OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 19 }
ifOutErrors       OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifEntry 20 }
ifOutQLen         OBJECT-TYPE SYNTAX Gauge32 MAX-ACCESS read-only STATUS deprecated ::= { ifEntry 21 }
ifSpecific        OBJECT-TYPE SYNTAX OBJECT IDENTIFIER MAX-ACCESS read-only STATUS deprecated ::= { ifEntry 22 }

ifXTable OBJECT-TYPE SYNTAX SEQUENCE OF IfXEntry MAX-ACCESS not-accessible STATUS current ::= { ifMIBObjects 1 }
ifXEntry OBJECT-TYPE SYNTAX IfXEntry MAX-ACCESS not-accessible STATUS current AUGMENTS { ifEntry } ::= { ifXTable 1 }

IfXEntry ::= SEQUENCE {
    ifName DisplayString, ifInMulticastPkts Counter32, ifInBroadcastPkts Counter32,
    ifOutMulticastPkts Counter32, ifOutBroadcastPkts Counter32, ifHCInOctets Counter64,
    ifHCInUcastPkts Counter64, ifHCInMulticastPkts Counter64, ifHCInBroadcastPkts Counter64,
    ifHCOutOctets Counter64, ifHCOutUcastPkts Counter64, ifHCOutMulticastPkts Counter64,
    ifHCOutBroadcastPkts Counter64, ifLinkUpDownTrapEnable INTEGER, ifHighSpeed Gauge32,
    ifPromiscuousMode TruthValue, ifConnectorPresent TruthValue, ifAlias DisplayString,
    ifCounterDiscontinuityTime TimeStamp }

ifName               OBJECT-TYPE SYNTAX DisplayString MAX-ACCESS read-only STATUS current ::= { ifXEntry 1 }
ifInMulticastPkts    OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifXEntry 2 }
ifInBroadcastPkts    OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifXEntry 3 }
ifOutMulticastPkts   OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifXEntry 4 }
ifOutBroadcastPkts   OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current ::= { ifXEntry 5 }
ifHCInOctets         OBJECT-TYPE SYNTAX Counter64 MAX-ACCESS read-only STATUS current ::= { ifXEntry 6 }
ifHCInUcastPkts      OBJECT-TYPE SYNTAX Counter64 MAX-ACCESS read-only STATUS current ::= { ifXEntry 7 }
ifHCInMulticastPkts  OBJECT-TYPE SYNTAX Counter64 MAX-ACCESS read-only STATUS current ::= { ifXEntry 8 }
ifHCInBroadcastPkts  OBJECT-TYPE SYNTAX Counter64 MAX-ACCESS read-only STATUS current ::= { ifXEntry 9 }
ifHCOutOctets        OBJECT-TYPE SYNTAX Counter64 MAX-ACCESS read-only STATUS current ::= { ifXEntry 10 }
ifHCOutUcastPkts     OBJECT-TYPE SYNTAX Counter64 MAX-ACCESS read-only STATUS current ::= { ifXEntry 11 }
ifHCOutMulticastPkts OBJECT-TYPE SYNTAX Counter64 MAX-ACCESS read-only STATUS current ::= { ifXEntry 12 }
ifHCOutBroadcastPkts OBJECT-TYPE SYNTAX Counter64 MAX-ACCESS read-only STATUS current ::= { ifXEntry 13 }
ifLinkUpDownTrapEnable OBJECT-TYPE SYNTAX INTEGER { enabled(1), disabled(2) }
                     MAX-ACCESS read-write STATUS current ::= { ifXEntry 14 }
ifHighSpeed          OBJECT-TYPE SYNTAX Gauge32 UNITS "Mb/s" MAX-ACCESS read-only STATUS current ::= { ifXEntry 15 }
ifPromiscuousMode    OBJECT-TYPE SYNTAX TruthValue MAX-ACCESS read-write STATUS current ::= { ifXEntry 16 }
ifConnectorPresent   OBJECT-TYPE SYNTAX TruthValue MAX-ACCESS read-only STATUS current ::= { ifXEntry 17 }
ifAlias              OBJECT-TYPE SYNTAX DisplayString (SIZE (0..64)) MAX-ACCESS read-write STATUS current
                     ::= { ifXEntry 18 }
ifCounterDiscontinuityTime OBJECT-TYPE SYNTAX TimeStamp MAX-ACCESS read-only STATUS current ::= { ifXEntry 19 }

linkDown NOTIFICATION-TYPE OBJECTS { ifIndex, ifAdminStatus, ifOperStatus } STATUS current ::= { snmpTraps 3 }
linkUp   NOTIFICATION-TYPE OBJECTS { ifIndex, ifAdminStatus, ifOperStatus } STATUS current ::= { snmpTraps 4 }

END
)mib";

// MIB-II (RFC 1213) in SMIv1 as older modules import it: its groups, its types, the system
// group and the interfaces table; and egpNeighborLoss, the generic trap RFC 1215 gives, in its
// SNMPv2 place (RFC 3584 3.1).
constexpr std::string_view Rfc1213Mib = R"mib(
RFC1213-MIB DEFINITIONS ::= BEGIN

IMPORTS mgmt, IpAddress, Counter, Gauge, TimeTicks FROM RFC1155-SMI
        OBJECT-TYPE FROM RFC-1212
        NOTIFICATION-TYPE FROM SNMPv2-SMI
        snmpTraps FROM SNMPv2-MIB;

mib-2        OBJECT IDENTIFIER ::= { mgmt 1 }
system       OBJECT IDENTIFIER ::= { mib-2 1 }
interfaces   OBJECT IDENTIFIER ::= { mib-2 2 }
at           OBJECT IDENTIFIER ::= { mib-2 3 }
ip           OBJECT IDENTIFIER ::= { mib-2 4 }
icmp         OBJECT IDENTIFIER ::= { mib-2 5 }
tcp          OBJECT IDENTIFIER ::= { mib-2 6 }
udp          OBJECT IDENTIFIER ::= { mib-2 7 }
egp          OBJECT IDENTIFIER ::= { mib-2 8 }
transmission OBJECT IDENTIFIER ::= { mib-2 10 }
snmp         OBJECT IDENTIFIER ::= { mib-2 11 }

DisplayString ::= OCTET STRING
PhysAddress ::= OCTET STRING

sysDescr    OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) ACCESS read-only STATUS mandatory ::= { system 1 }
sysObjectID OBJECT-TYPE SYNTAX OBJECT IDENTIFIER ACCESS read-only STATUS mandatory ::= { system 2 }
sysUpTime   OBJECT-TYPE SYNTAX TimeTicks ACCESS read-only STATUS mandatory ::= { system 3 }
sysContact  OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) ACCESS read-write STATUS mandatory ::= { system 4 }
sysName     OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) ACCESS read-write STATUS mandatory ::= { system 5 }
sysLocation OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) ACCESS read-write STATUS mandatory ::= { system 6 }
sysServices OBJECT-TYPE SYNTAX INTEGER (0..127) ACCESS read-only STATUS mandatory ::= { system 7 }

ifNumber OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { interfaces 1 }
ifTable  OBJECT-TYPE SYNTAX SEQUENCE OF IfEntry ACCESS not-accessible STATUS mandatory ::= { interfaces 2 }
ifEntry  OBJECT-TYPE SYNTAX IfEntry ACCESS not-accessible STATUS mandatory INDEX { ifIndex } ::= { ifTable 1 }

IfEntry ::= SEQUENCE {
    ifIndex INTEGER, ifDescr DisplayString, ifType INTEGER, ifMtu INTEGER, ifSpeed Gauge,
    ifPhysAddress PhysAddress, ifAdminStatus INTEGER, ifOperStatus INTEGER, ifLastChange TimeTicks,
    ifInOctets Counter, ifInUcastPkts Counter, ifInNUcastPkts Counter, ifInDiscards Counter,
    ifInErrors Counter, ifInUnknownProtos Counter, ifOutOctets Counter, ifOutUcastPkts Counter,
    ifOutNUcastPkts Counter, ifOutDiscards Counter, ifOutErrors Counter, ifOutQLen Gauge,
    ifSpecific OBJECT IDENTIFIER }

ifIndex           OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { ifEntry 1 }
ifDescr           OBJECT-TYPE SYNTAX DisplayString (SIZE (0..255)) ACCESS read-only STATUS mandatory ::= { ifEntry 2 }
ifType            OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { ifEntry 3 }
ifMtu             OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { ifEntry 4 }
ifSpeed           OBJECT-TYPE SYNTAX Gauge ACCESS read-only STATUS mandatory ::= { ifEntry 5 }
ifPhysAddress     OBJECT-TYPE SYNTAX PhysAddress ACCESS read-only STATUS mandatory ::= { ifEntry 6 }
ifAdminStatus     OBJECT-TYPE SYNTAX INTEGER { up(1), down(2), testing(3) } ACCESS read-write STATUS mandatory
                  ::= { ifEntry 7 }
ifOperStatus      OBJECT-TYPE SYNTAX INTEGER { up(1), down(2), testing(3) } ACCESS read-only STATUS mandatory
                  ::= { ifEntry 8 }
ifLastChange      OBJECT-TYPE SYNTAX TimeTicks ACCESS read-only STATUS mandatory ::= { ifEntry 9 }
ifInOctets        OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 10 }
ifInUcastPkts     OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 11 }
ifInNUcastPkts    OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 12 }
ifInDiscards      OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 13 }
ifInErrors        OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 14 }
ifInUnknownProtos OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 15 }
ifOutOctets       OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 16 }
ifOutUcastPkts    OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 17 }
ifOutNUcastPkts   OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 18 }
ifOutDiscards     OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 19 }
ifOutErrors       OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { ifEntry 20 }
ifOutQLen         OBJECT-TYPE SYNTAX Gauge ACCESS read-only STATUS mandatory ::= { ifEntry 21 }
ifSpecific        OBJECT-TYPE SYNTAX OBJECT IDENTIFIER ACCESS read-only STATUS mandatory ::= { ifEntry 22 }

egpNeighTable OBJECT-TYPE SYNTAX SEQUENCE OF EgpNeighEntry ACCESS not-accessible STATUS mandatory ::= { egp 5 }
egpNeighEntry OBJECT-TYPE SYNTAX EgpNeighEntry ACCESS not-accessible STATUS mandatory INDEX { egpNeighAddr }
              ::= { egpNeighTable 1 }
EgpNeighEntry ::= SEQUENCE { egpNeighState INTEGER, egpNeighAddr IpAddress }
egpNeighAddr  OBJECT-TYPE SYNTAX IpAddress ACCESS read-only STATUS mandatory ::= { egpNeighEntry 2 }

egpNeighborLoss NOTIFICATION-TYPE OBJECTS { egpNeighAddr } STATUS current ::= { snmpTraps 6 }

END
)mib";

// SNMP-FRAMEWORK-MIB (RFC 3411): its textual conventions, which many modules import.
constexpr std::string_view SnmpFrameworkMib = R"mib(
SNMP-FRAMEWORK-MIB DEFINITIONS ::= BEGIN

IMPORTS MODULE-IDENTITY, snmpModules FROM SNMPv2-SMI
        TEXTUAL-CONVENTION FROM SNMPv2-TC;

snmpFrameworkMIB MODULE-IDENTITY
    LAST-UPDATED "200201040000Z" ORGANIZATION "IETF" CONTACT-INFO "-" DESCRIPTION "SNMP's architecture (a subset)."
    ::= { snmpModules 10 }

SnmpAdminString ::= TEXTUAL-CONVENTION DISPLAY-HINT "255t" STATUS current DESCRIPTION "Text in UTF-8."
    SYNTAX OCTET STRING (SIZE (0..255))
SnmpEngineID ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "An SNMP engine's identifier."
    SYNTAX OCTET STRING (SIZE (5..32))
SnmpSecurityModel ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "A security model."
    SYNTAX INTEGER (0..2147483647)
SnmpMessageProcessingModel ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "A message processing model."
    SYNTAX INTEGER (0..2147483647)
SnmpSecurityLevel ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "A level of security."
    SYNTAX INTEGER { noAuthNoPriv(1), authNoPriv(2), authPriv(3) }

END
)mib";

// SNMP-VIEW-BASED-ACM-MIB (RFC 3415): the access tables' columns, which agents' own access MIBs
// (Net-SNMP's among them) index theirs by.
constexpr std::string_view SnmpViewBasedAcmMib = R"mib(
SNMP-VIEW-BASED-ACM-MIB DEFINITIONS ::= BEGIN

IMPORTS MODULE-IDENTITY, OBJECT-TYPE, snmpModules FROM SNMPv2-SMI
        StorageType, RowStatus FROM SNMPv2-TC
        SnmpAdminString, SnmpSecurityLevel, SnmpSecurityModel FROM SNMP-FRAMEWORK-MIB;

snmpVacmMIB MODULE-IDENTITY
    LAST-UPDATED "200210160000Z" ORGANIZATION "IETF" CONTACT-INFO "-" DESCRIPTION "Access control (a subset)."
    ::= { snmpModules 16 }

vacmMIBObjects OBJECT IDENTIFIER ::= { snmpVacmMIB 1 }

vacmContextTable OBJECT-TYPE SYNTAX SEQUENCE OF VacmContextEntry MAX-ACCESS not-accessible STATUS current
    ::= { vacmMIBObjects 1 }
vacmContextEntry OBJECT-TYPE SYNTAX VacmContextEntry MAX-ACCESS not-accessible STATUS current
    INDEX { vacmContextName } ::= { vacmContextTable 1 }
VacmContextEntry ::= SEQUENCE { vacmContextName SnmpAdminString }
vacmContextName OBJECT-TYPE SYNTAX SnmpAdminString (SIZE (0..32)) MAX-ACCESS read-only STATUS current
    ::= { vacmContextEntry 1 }

vacmSecurityToGroupTable OBJECT-TYPE SYNTAX SEQUENCE OF VacmSecurityToGroupEntry MAX-ACCESS not-accessible
    STATUS current ::= { vacmMIBObjects 2 }
vacmSecurityToGroupEntry OBJECT-TYPE SYNTAX VacmSecurityToGroupEntry MAX-ACCESS not-accessible STATUS current
    INDEX { vacmSecurityModel, vacmSecurityName } ::= { vacmSecurityToGroupTable 1 }
VacmSecurityToGroupEntry ::= SEQUENCE {
    vacmSecurityModel SnmpSecurityModel, vacmSecurityName SnmpAdminString, vacmGroupName SnmpAdminString,
    vacmSecurityToGroupStorageType StorageType, vacmSecurityToGroupStatus RowStatus }
vacmSecurityModel OBJECT-TYPE SYNTAX SnmpSecurityModel (1..2147483647) MAX-ACCESS not-accessible
    STATUS current ::= { vacmSecurityToGroupEntry 1 }
vacmSecurityName OBJECT-TYPE SYNTAX SnmpAdminString (SIZE (1..32)) MAX-ACCESS not-accessible
    STATUS current ::= { vacmSecurityToGroupEntry 2 }
vacmGroupName OBJECT-TYPE SYNTAX SnmpAdminString (SIZE (1..32)) MAX-ACCESS read-create
    STATUS current ::= { vacmSecurityToGroupEntry 3 }
vacmSecurityToGroupStorageType OBJECT-TYPE SYNTAX StorageType MAX-ACCESS read-create STATUS current
    ::= { vacmSecurityToGroupEntry 4 }
vacmSecurityToGroupStatus OBJECT-TYPE SYNTAX RowStatus MAX-ACCESS read-create STATUS current
    ::= { vacmSecurityToGroupEntry 5 }

vacmAccessTable OBJECT-TYPE SYNTAX SEQUENCE OF VacmAccessEntry MAX-ACCESS not-accessible STATUS current
    ::= { vacmMIBObjects 4 }
vacmAccessEntry OBJECT-TYPE SYNTAX VacmAccessEntry MAX-ACCESS not-accessible STATUS current
    INDEX { vacmGroupName, vacmAccessContextPrefix, vacmAccessSecurityModel, vacmAccessSecurityLevel }
    ::= { vacmAccessTable 1 }
VacmAccessEntry ::= SEQUENCE {
    vacmAccessContextPrefix SnmpAdminString, vacmAccessSecurityModel SnmpSecurityModel,
    vacmAccessSecurityLevel SnmpSecurityLevel, vacmAccessContextMatch INTEGER,
    vacmAccessReadViewName SnmpAdminString, vacmAccessWriteViewName SnmpAdminString,
    vacmAccessNotifyViewName SnmpAdminString, vacmAccessStorageType StorageType, vacmAccessStatus RowStatus }
vacmAccessContextPrefix OBJECT-TYPE SYNTAX SnmpAdminString (SIZE (0..32)) MAX-ACCESS not-accessible
    STATUS current ::= { vacmAccessEntry 1 }
vacmAccessSecurityModel OBJECT-TYPE SYNTAX SnmpSecurityModel MAX-ACCESS not-accessible STATUS current
    ::= { vacmAccessEntry 2 }
vacmAccessSecurityLevel OBJECT-TYPE SYNTAX SnmpSecurityLevel MAX-ACCESS not-accessible STATUS current
    ::= { vacmAccessEntry 3 }
vacmAccessContextMatch OBJECT-TYPE SYNTAX INTEGER { exact(1), prefix(2) } MAX-ACCESS read-create
    STATUS current ::= { vacmAccessEntry 4 }
vacmAccessReadViewName OBJECT-TYPE SYNTAX SnmpAdminString (SIZE (0..32)) MAX-ACCESS read-create
    STATUS current ::= { vacmAccessEntry 5 }
vacmAccessWriteViewName OBJECT-TYPE SYNTAX SnmpAdminString (SIZE (0..32)) MAX-ACCESS read-create
    STATUS current ::= { vacmAccessEntry 6 }
vacmAccessNotifyViewName OBJECT-TYPE SYNTAX SnmpAdminString (SIZE (0..32)) MAX-ACCESS read-create
    STATUS current ::= { vacmAccessEntry 7 }
vacmAccessStorageType OBJECT-TYPE SYNTAX StorageType MAX-ACCESS read-create STATUS current
    ::= { vacmAccessEntry 8 }
vacmAccessStatus OBJECT-TYPE SYNTAX RowStatus MAX-ACCESS read-create STATUS current
    ::= { vacmAccessEntry 9 }

END
)mib";

// INET-ADDRESS-MIB (RFC 4001): Internet addresses and ports.
constexpr std::string_view InetAddressMib = R"mib(
INET-ADDRESS-MIB DEFINITIONS ::= BEGIN

IMPORTS MODULE-IDENTITY, mib-2, Unsigned32 FROM SNMPv2-SMI
        TEXTUAL-CONVENTION FROM SNMPv2-TC;

inetAddressMIB MODULE-IDENTITY
    LAST-UPDATED "200502040000Z" ORGANIZATION "IETF" CONTACT-INFO "-" DESCRIPTION "Internet addresses."
    ::= { mib-2 76 }

InetAddressType ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "The kind of an InetAddress."
    SYNTAX INTEGER { unknown(0), ipv4(1), ipv6(2), ipv4z(3), ipv6z(4), dns(16) }
InetAddress ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "An address of the kind an InetAddressType says."
    SYNTAX OCTET STRING (SIZE (0..255))
InetAddressIPv4 ::= TEXTUAL-CONVENTION DISPLAY-HINT "1d.1d.1d.1d" STATUS current DESCRIPTION "An IPv4 address."
    SYNTAX OCTET STRING (SIZE (4))
InetAddressIPv6 ::= TEXTUAL-CONVENTION DISPLAY-HINT "2x:2x:2x:2x:2x:2x:2x:2x" STATUS current
    DESCRIPTION "An IPv6 address." SYNTAX OCTET STRING (SIZE (16))
InetAddressIPv4z ::= TEXTUAL-CONVENTION DISPLAY-HINT "1d.1d.1d.1d%4d" STATUS current
    DESCRIPTION "An IPv4 address with a zone." SYNTAX OCTET STRING (SIZE (8))
InetAddressIPv6z ::= TEXTUAL-CONVENTION DISPLAY-HINT "2x:2x:2x:2x:2x:2x:2x:2x%4d" STATUS current
    DESCRIPTION "An IPv6 address with a zone." SYNTAX OCTET STRING (SIZE (20))
InetAddressDNS ::= TEXTUAL-CONVENTION DISPLAY-HINT "255a" STATUS current DESCRIPTION "A DNS name."
    SYNTAX OCTET STRING (SIZE (1..255))
InetAddressPrefixLength ::= TEXTUAL-CONVENTION DISPLAY-HINT "d" STATUS current DESCRIPTION "A prefix length."
    SYNTAX Unsigned32 (0..2040)
InetPortNumber ::= TEXTUAL-CONVENTION DISPLAY-HINT "d" STATUS current DESCRIPTION "A port number."
    SYNTAX Unsigned32 (0..65535)
InetAutonomousSystemNumber ::= TEXTUAL-CONVENTION DISPLAY-HINT "d" STATUS current DESCRIPTION "An AS number."
    SYNTAX Unsigned32
InetScopeType ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "A scope."
    SYNTAX INTEGER { interfaceLocal(1), linkLocal(2), subnetLocal(3), adminLocal(4), siteLocal(5),
                     organizationLocal(8), global(14) }
InetZoneIndex ::= TEXTUAL-CONVENTION DISPLAY-HINT "d" STATUS current DESCRIPTION "A zone."
    SYNTAX Unsigned32
InetVersion ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "An IP version."
    SYNTAX INTEGER { unknown(0), ipv4(1), ipv6(2) }

END
)mib";

// HCNUM-TC (RFC 2856): 64-bit numbers.
constexpr std::string_view HcnumTc = R"mib(
HCNUM-TC DEFINITIONS ::= BEGIN

IMPORTS MODULE-IDENTITY, mib-2, Counter64 FROM SNMPv2-SMI
        TEXTUAL-CONVENTION FROM SNMPv2-TC;

hcnumTC MODULE-IDENTITY
    LAST-UPDATED "200006080000Z" ORGANIZATION "IETF" CONTACT-INFO "-" DESCRIPTION "64-bit numbers."
    ::= { mib-2 78 }

CounterBasedGauge64 ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "A 64-bit gauge." SYNTAX Counter64
ZeroBasedCounter64 ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "A 64-bit counter from zero."
    SYNTAX Counter64

END
)mib";

}  // namespace

// The list is in dependency order: a module stands after the ones its IMPORTS clause names, so
// IF-MIB follows SNMPv2-SMI, SNMPv2-TC, SNMPv2-MIB and IANAifType-MIB. IF-MIB also comes before
// RFC1213-MIB, because both define the interfaces table; ifType, for one, is an IANAifType with
// named values in the first and a bare INTEGER in the second. A new text needs its constant above
// and an entry here, under the same name as on its DEFINITIONS line and below the modules it
// imports.
const std::vector<TMibBuiltinText>& BuiltinMibTexts() {
  // SNMPv2-MIB before RFC1213-MIB: where both define a node, the SMIv2 definition is the one kept.
  static const std::vector<TMibBuiltinText> texts{
      {"SNMPv2-SMI", SnmpV2Smi},
      {"SNMPv2-TC", SnmpV2Tc},
      {"SNMPv2-CONF", SnmpV2Conf},
      {"RFC1155-SMI", Rfc1155Smi},
      {"RFC-1212", Rfc1212},
      {"RFC-1215", Rfc1215},
      {"SNMPv2-MIB", SnmpV2Mib},
      {"IANAifType-MIB", IanaIfTypeMib},
      {"IF-MIB", IfMib},
      {"RFC1213-MIB", Rfc1213Mib},
      {"SNMP-FRAMEWORK-MIB", SnmpFrameworkMib},
      {"SNMP-VIEW-BASED-ACM-MIB", SnmpViewBasedAcmMib},
      {"INET-ADDRESS-MIB", InetAddressMib},
      {"HCNUM-TC", HcnumTc},
  };
  // The vector is a function-local static, initialised once even when several threads make the
  // first call together, so the reference stays valid until the program's static objects are
  // destroyed. The string constants behind the entries are literals and last as long as the
  // program.
  return texts;
}

// Parses the built-in texts on the first call and returns the same vector on later ones, so the
// cost of parsing is paid once, by the first caller; threads that arrive meanwhile wait for it.
// The modules keep the order of BuiltinMibTexts, which carries the rule of SNMPv2-MIB before
// RFC1213-MIB over to whoever walks this list. The result is const and shared, so a caller that
// wants to alter a module has to work on its own copy.
const std::vector<TMibParsedModule>& BuiltinMibModules() {
  // The lambda is called on the spot, which lets a loop fill a vector that is const from then on.
  // Should it throw, the static counts as not initialised and the next call starts the parsing
  // again from an empty vector. As the lambda calls BuiltinMibTexts, the list of texts is complete
  // before this one and is destroyed after it.
  static const std::vector<TMibParsedModule> modules = [] {
    std::vector<TMibParsedModule> parsed;
    // Walks the texts in list order; sorting them or parsing them in parallel without restoring
    // the order would change which of two definitions of a node comes first.
    for (const TMibBuiltinText& text : BuiltinMibTexts()) {
      // The first argument labels the source and is built from the module's name, for example
      // "(built in) IF-MIB", which tells these texts apart from one another and from a plain
      // module name. The limits are a value-initialised TMibLimits, so the built-in texts are
      // parsed under that type's defaults and not under limits a caller has chosen. A text that is
      // enlarged has to stay within them.
      TMibParseResult result = ParseMibText("(built in) " + std::string(text.Module), text.Text, TMibLimits{});
      // A parse result holds a list of modules, since one MIB text may contain several, so the
      // output is flattened and its indexes need not match those of the texts. A text that yields
      // no module adds nothing and the loop goes on to the next. Only the Modules member is
      // carried over. The reference is non-const so that the modules can be moved out; result is
      // local to this pass and is not read again.
      for (TMibParsedModule& module : result.Modules) parsed.push_back(std::move(module));
    }
    // Returning the local by name lets the vector be moved or built in place, so the parsed
    // modules are not copied into the static.
    return parsed;
  }();
  return modules;
}
