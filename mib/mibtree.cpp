/*
 * Stores the OID tree as a flat list of nodes and answers lookups by OID, by name and by trap.
 * Nodes refer to each other by index: FChildren maps a parent's index and an arc to the child's
 * index, and a node keeps its parent, arc and depth, so paths can be followed both ways. Index 0
 * is the unnamed root, which also serves as the answer for a child that does not exist. A node
 * without a name is a mere step on the way, and lookups by OID do not report it.
 */
#include "mib/mibtree.h"

#include <algorithm>
#include <charconv>

namespace {

// The parent fills the upper 32 bits and the arc the lower, so every pair has a key of its own:
// parent 2 with arc 3 gives 0x200000003.
uint64_t EdgeKey(uint32_t parent, uint32_t arc) { return uint64_t{parent} << 32 | arc; }

// snmpTraps (RFC 3418): the version-2 home of the generic traps.
constexpr uint32_t SnmpTraps[] = {1, 3, 6, 1, 6, 3, 1, 1, 5};
constexpr uint32_t EnterpriseSpecific = 6;

bool IsNotification(const TMibNode* node) {
  return node && (node->Kind == TMibKind::Notification || node->Kind == TMibKind::Trap);
}

}  // namespace

const char* MibKindName(TMibKind Kind) {
  switch (Kind) {
    case TMibKind::Node:
      return "OBJECT IDENTIFIER";
    case TMibKind::ModuleIdentity:
      return "MODULE-IDENTITY";
    case TMibKind::ObjectIdentity:
      return "OBJECT-IDENTITY";
    case TMibKind::ObjectType:
      return "OBJECT-TYPE";
    case TMibKind::Notification:
      return "NOTIFICATION-TYPE";
    case TMibKind::Trap:
      return "TRAP-TYPE";
    case TMibKind::ObjectGroup:
      return "OBJECT-GROUP";
    case TMibKind::NotificationGroup:
      return "NOTIFICATION-GROUP";
    case TMibKind::ModuleCompliance:
      return "MODULE-COMPLIANCE";
    case TMibKind::AgentCapabilities:
      return "AGENT-CAPABILITIES";
  }
  return "";
}

const char* MibBaseTypeName(TMibBaseType Base) {
  switch (Base) {
    case TMibBaseType::Unknown:
      return "unknown";
    case TMibBaseType::Integer:
      return "INTEGER";
    case TMibBaseType::Unsigned32:
      return "Unsigned32";
    case TMibBaseType::Counter32:
      return "Counter32";
    case TMibBaseType::Counter64:
      return "Counter64";
    case TMibBaseType::TimeTicks:
      return "TimeTicks";
    case TMibBaseType::OctetString:
      return "OCTET STRING";
    case TMibBaseType::ObjectIdentifier:
      return "OBJECT IDENTIFIER";
    case TMibBaseType::IpAddress:
      return "IpAddress";
    case TMibBaseType::Opaque:
      return "Opaque";
    case TMibBaseType::Bits:
      return "BITS";
    case TMibBaseType::Sequence:
      return "SEQUENCE";
  }
  return "";
}

// Takes ".1.3.6" as well as "1.3.6". An empty text, a lone dot, a doubled or trailing dot, a sign
// and an arc above 4294967295 all give nullopt.
std::optional<TMibOid> ParseMibOid(std::string_view Dotted) {
  if (Dotted.starts_with('.')) Dotted.remove_prefix(1);
  TMibOid oid;
  while (!Dotted.empty()) {
    uint32_t arc = 0;
    const auto [end, error] = std::from_chars(Dotted.data(), Dotted.data() + Dotted.size(), arc);
    if (error != std::errc() || end == Dotted.data()) return std::nullopt;
    oid.push_back(arc);
    Dotted.remove_prefix(static_cast<size_t>(end - Dotted.data()));
    if (Dotted.empty()) break;
    if (Dotted[0] != '.' || Dotted.size() == 1) return std::nullopt;
    Dotted.remove_prefix(1);
  }
  if (oid.empty()) return std::nullopt;
  return oid;
}

std::string FormatMibOid(std::span<const uint32_t> Oid) {
  std::string text;
  for (const uint32_t arc : Oid) {
    if (!text.empty()) text += '.';
    text += std::to_string(arc);
  }
  return text;
}

TMibTree::TMibTree() {
  // The root must be added first: Child reads its depth, and ChildIfAny relies on index 0 being no
  // one's child. ccitt then gets index 1 and iso index 2.
  FNodes.emplace_back();
  static constexpr const char* Roots[] = {"ccitt", "iso", "joint-iso-ccitt"};
  for (uint32_t arc = 0; arc < 3; ++arc) {
    const uint32_t node = Child(0, arc);
    FNodes[node].Name = Roots[arc];
    FNames.emplace(Roots[arc], node);
  }
}

uint32_t TMibTree::Child(uint32_t Parent, uint32_t Arc) {
  // The size before the append is the index the new node will get, so one map operation both finds
  // and registers it.
  const auto [it, added] = FChildren.try_emplace(EdgeKey(Parent, Arc), static_cast<uint32_t>(FNodes.size()));
  if (added) {
    TMibNode node;
    node.Parent = Parent;
    node.Arc = Arc;
    node.Depth = FNodes[Parent].Depth + 1;
    FNodes.push_back(std::move(node));
  }
  return it->second;
}

uint32_t TMibTree::ChildIfAny(uint32_t Parent, uint32_t Arc) const {
  const auto it = FChildren.find(EdgeKey(Parent, Arc));
  return it == FChildren.end() ? 0 : it->second;
}

TMibTree::TMatch TMibTree::Find(std::span<const uint32_t> Oid) const {
  TMatch match;
  uint32_t node = 0;
  for (size_t i = 0; i < Oid.size(); ++i) {
    node = ChildIfAny(node, Oid[i]);
    if (node == 0) break;
    // Remembers the deepest named node so far and goes on, since named nodes may lie below unnamed
    // ones. Length is the number of arcs it covers.
    if (!FNodes[node].Name.empty()) match = {&FNodes[node], i + 1};
  }
  return match;
}

const TMibNode* TMibTree::FindExact(std::span<const uint32_t> Oid) const {
  uint32_t node = 0;
  for (const uint32_t arc : Oid) {
    node = ChildIfAny(node, arc);
    if (node == 0) return nullptr;
  }
  return node == 0 || FNodes[node].Name.empty() ? nullptr : &FNodes[node];
}

const TMibNode* TMibTree::FindName(std::string_view Name) const {
  const auto it = FNames.find(std::string(Name));
  return it == FNames.end() ? nullptr : &FNodes[it->second];
}

const TMibNode* TMibTree::FindNotification(std::span<const uint32_t> TrapOid) const {
  const TMibNode* node = FindExact(TrapOid);
  return IsNotification(node) ? node : nullptr;
}

const TMibNode* TMibTree::FindTrap(std::span<const uint32_t> Enterprise, uint32_t Generic, uint32_t Specific) const {
  TMibOid oid;
  // Generic traps 0 to 5 become children of snmpTraps with one added: 2 gives 1.3.6.1.6.3.1.1.5.3.
  if (Generic < EnterpriseSpecific) {
    oid.assign(std::begin(SnmpTraps), std::end(SnmpTraps));
    oid.push_back(Generic + 1);
    return FindNotification(oid);
  }
  // From 6 on the enterprise decides: 1.2.3 with specific 7 is looked up as 1.2.3.0.7 and then,
  // with the zero erased, as 1.2.3.7.
  oid.assign(Enterprise.begin(), Enterprise.end());
  oid.push_back(0);
  oid.push_back(Specific);
  if (const TMibNode* node = FindNotification(oid)) return node;
  oid.erase(oid.end() - 2);
  return FindNotification(oid);
}

std::string TMibTree::NameOf(std::span<const uint32_t> Oid) const {
  const TMatch match = Find(Oid);
  if (!match.Node) return FormatMibOid(Oid);
  std::string text = match.Node->Name;
  for (const uint32_t arc : Oid.subspan(match.Length)) {
    text += '.';
    text += std::to_string(arc);
  }
  return text;
}

std::string TMibTree::ShowBinding(std::span<const uint32_t> Oid, const TMibValue& Value) const {
  const TMatch match = Find(Oid);
  std::string text = NameOf(Oid) + ": ";
  if (Value.Tag == MibTag::ObjectIdentifier) {
    // An OID value is shown by name too; one that does not decode falls through to ShowMibValue.
    if (const std::optional<TMibOid> arcs = DecodeBerOid(Value.Octets)) return text + NameOf(*arcs);
  }
  const TMibObject* object = match.Node ? ObjectOf(*match.Node) : nullptr;
  return text + (object ? ShowMibValue(Value, object->Syntax.get(), object->Units) : ShowMibValue(Value, nullptr, {}));
}

TMibOid TMibTree::OidOf(const TMibNode& Node) const {
  // Filled from the last arc back to the first by following Parent. Depth equals the number of
  // arcs, so the walk stops before the root's own arc is used.
  TMibOid oid(Node.Depth);
  const TMibNode* node = &Node;
  for (size_t i = Node.Depth; i > 0; --i, node = &FNodes[node->Parent]) oid[i - 1] = node->Arc;
  return oid;
}

std::string_view TMibTree::ModuleOf(const TMibNode& Node) const {
  return Node.Module < FModules.size() ? std::string_view(FModules[Node.Module].Name) : std::string_view();
}

const TMibObject* TMibTree::ObjectOf(const TMibNode& Node) const {
  // Detail indexes FObjects or FNotifications depending on Kind, so the kind has to be tested
  // first; a negative Detail means there is no entry.
  return Node.Kind == TMibKind::ObjectType && Node.Detail >= 0 ? &FObjects[static_cast<size_t>(Node.Detail)] : nullptr;
}

const TMibNotification* TMibTree::NotificationOf(const TMibNode& Node) const {
  return IsNotification(&Node) && Node.Detail >= 0 ? &FNotifications[static_cast<size_t>(Node.Detail)] : nullptr;
}

std::vector<std::string> TMibTree::ListLines() const {
  // Sorts pointers, because nodes refer to modules by index and FModules must keep its order.
  std::vector<const TMibModuleInfo*> modules;
  for (const TMibModuleInfo& module : FModules) modules.push_back(&module);
  std::sort(modules.begin(), modules.end(), [](const auto* a, const auto* b) { return a->Name < b->Name; });
  std::vector<std::string> lines;
  for (const TMibModuleInfo* module : modules)
    lines.push_back(module->Name + "  " + (module->File.empty() ? "(built in)" : module->File));
  for (const TMibMessage& message : FMessages) lines.push_back(message.Format());
  return lines;
}
