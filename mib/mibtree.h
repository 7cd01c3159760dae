// The loaded MIB modules as one tree of OID arcs: names, kinds and syntaxes by OID, in time that
// does not depend on how many modules are loaded (one hash look-up per arc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mib/mibparser.h"
#include "mib/mibtypes.h"
#include "mib/mibvalue.h"

using TMibOid = std::vector<uint32_t>;

// Dotted decimal text ("1.3.6.1", a leading dot allowed) as arcs; nothing when it is not one.
std::optional<TMibOid> ParseMibOid(std::string_view Dotted);
std::string FormatMibOid(std::span<const uint32_t> Oid);

// What an OBJECT-TYPE says about its values and instances.
struct TMibObject {
  std::shared_ptr<const TMibSyntax> Syntax;  // never null: Unknown when not resolved
  std::string Units;
  std::vector<std::string> Index;  // INDEX names, IMPLIED left out
  std::string Augments;
};

// A NOTIFICATION-TYPE's OBJECTS or a TRAP-TYPE's VARIABLES, by name.
struct TMibNotification {
  std::vector<std::string> Objects;
};

struct TMibNode {
  std::string Name;  // empty for a node that is only on the way to named ones
  TMibKind Kind = TMibKind::Node;
  uint32_t Module = NoModule;  // index in TMibTree::Modules()
  uint32_t Parent = 0;
  uint32_t Arc = 0;
  uint32_t Depth = 0;   // arcs from the root
  int32_t Detail = -1;  // of an object or a notification

  static constexpr uint32_t NoModule = UINT32_MAX;
};

struct TMibModuleInfo {
  std::string Name;
  std::string File;  // empty for a module built into the program
  uint32_t Line = 0;
  size_t Definitions = 0;
};

class TMibTree {
 public:
  TMibTree();

  // The longest prefix of the OID that has a name, and how many arcs it is; no node when none has.
  struct TMatch {
    const TMibNode* Node = nullptr;
    size_t Length = 0;
  };
  TMatch Find(std::span<const uint32_t> Oid) const;
  const TMibNode* FindExact(std::span<const uint32_t> Oid) const;
  // A node by its name; the first module loaded that defines it wins ("MODULE::name" picks one).
  const TMibNode* FindName(std::string_view Name) const;

  // A notification (NOTIFICATION-TYPE or TRAP-TYPE) by its SNMPv2 OID.
  const TMibNode* FindNotification(std::span<const uint32_t> TrapOid) const;
  // A version-1 trap as RFC 3584 3.1 maps it: generic 0 to 5 are snmpTraps.(generic + 1) (coldStart
  // to egpNeighborLoss); enterprise-specific ones are enterprise.0.specific, else, for a
  // notification defined with its OID directly under the enterprise, enterprise.specific.
  const TMibNode* FindTrap(std::span<const uint32_t> Enterprise, uint32_t Generic, uint32_t Specific) const;

  // "ifOperStatus.3": the name of the longest named prefix and the arcs after it; the dotted
  // numbers when no prefix has a name.
  std::string NameOf(std::span<const uint32_t> Oid) const;
  // "ifOperStatus.3: down(2)": the binding's name and its value as its object's syntax shows it
  // (an OBJECT IDENTIFIER value by its name).
  std::string ShowBinding(std::span<const uint32_t> Oid, const TMibValue& Value) const;

  TMibOid OidOf(const TMibNode& Node) const;
  std::string_view ModuleOf(const TMibNode& Node) const;
  const TMibObject* ObjectOf(const TMibNode& Node) const;
  const TMibNotification* NotificationOf(const TMibNode& Node) const;

  // Every node, named or not; [0] is the root above ccitt, iso and joint-iso-ccitt.
  std::span<const TMibNode> Nodes() const { return FNodes; }
  const std::vector<TMibModuleInfo>& Modules() const { return FModules; }
  const std::vector<TMibMessage>& Messages() const { return FMessages; }
  // What `dovrane --list-mibs` prints: one line per module loaded ("IF-MIB  /path/IF-MIB.txt",
  // "SNMPv2-SMI  (built in)"), by name, then every message as "FILE:LINE: reason".
  std::vector<std::string> ListLines() const;

 private:
  friend class TMibLinker;

  // The child of `Parent` at `Arc`, made when missing.
  uint32_t Child(uint32_t Parent, uint32_t Arc);
  uint32_t ChildIfAny(uint32_t Parent, uint32_t Arc) const;

  std::vector<TMibNode> FNodes;                      // [0] is the root above ccitt, iso and joint-iso-ccitt
  std::unordered_map<uint64_t, uint32_t> FChildren;  // (parent << 32 | arc) to child
  std::unordered_map<std::string, uint32_t> FNames;  // "name" and "MODULE::name"
  std::vector<TMibObject> FObjects;
  std::vector<TMibNotification> FNotifications;
  std::vector<TMibModuleInfo> FModules;
  std::vector<TMibMessage> FMessages;
};
