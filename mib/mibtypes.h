// What a MIB says about a node: its kind and, for an object, its syntax. Shared by the parser,
// the tree and the value rendering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The macro (or plain value assignment) that defined a node.
enum class TMibKind : uint8_t {
  Node,               // OBJECT IDENTIFIER value assignment, or a node named in a built-in root
  ModuleIdentity,     // MODULE-IDENTITY
  ObjectIdentity,     // OBJECT-IDENTITY
  ObjectType,         // OBJECT-TYPE
  Notification,       // NOTIFICATION-TYPE
  Trap,               // TRAP-TYPE (SMIv1), placed at enterprise.0.number
  ObjectGroup,        // OBJECT-GROUP
  NotificationGroup,  // NOTIFICATION-GROUP
  ModuleCompliance,   // MODULE-COMPLIANCE
  AgentCapabilities,  // AGENT-CAPABILITIES
};

// The name of a kind as MIB text writes it ("OBJECT-TYPE"; "OBJECT IDENTIFIER" for a node).
const char* MibKindName(TMibKind Kind);

// The type an object's values have on the wire, after textual conventions and type assignments.
enum class TMibBaseType : uint8_t {
  Unknown,     // a type the modules loaded do not define, or one that is not SNMP's (CHOICE, NULL)
  Integer,     // INTEGER, Integer32
  Unsigned32,  // Unsigned32, Gauge32, Gauge
  Counter32,
  Counter64,
  TimeTicks,
  OctetString,
  ObjectIdentifier,
  IpAddress,
  Opaque,
  Bits,
  Sequence,  // a table's rows (SEQUENCE, SEQUENCE OF)
};

const char* MibBaseTypeName(TMibBaseType Base);

// An enumeration's label or a named bit.
struct TMibNamedNumber {
  std::string Name;
  int64_t Number = 0;

  bool operator==(const TMibNamedNumber&) const = default;
};

// An object's SYNTAX, resolved: what its values are and how to show them.
struct TMibSyntax {
  TMibBaseType Base = TMibBaseType::Unknown;
  std::string TypeName;                // the textual convention or type the SYNTAX names; empty for a bare ASN.1 type
  std::string DisplayHint;             // the textual convention's DISPLAY-HINT (the first one up the chain)
  std::vector<TMibNamedNumber> Named;  // enumerations of an INTEGER, named bits of BITS
};
