#include "mib/mibtree.h"

#include <algorithm>
#include <charconv>

namespace {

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
  FNodes.emplace_back();
  static constexpr const char* Roots[] = {"ccitt", "iso", "joint-iso-ccitt"};
  for (uint32_t arc = 0; arc < 3; ++arc) {
    const uint32_t node = Child(0, arc);
    FNodes[node].Name = Roots[arc];
    FNames.emplace(Roots[arc], node);
  }
}

uint32_t TMibTree::Child(uint32_t Parent, uint32_t Arc) {
  const uint32_t next = static_cast<uint32_t>(FNodes.size());
  const uint32_t child = FChildren.FindOrAdd(Parent, Arc, next);
  if (child == next) {
    TMibNode node;
    node.Parent = Parent;
    node.Arc = Arc;
    node.Depth = FNodes[Parent].Depth + 1;
    FNodes.push_back(std::move(node));
  }
  return child;
}

uint32_t TMibTree::ChildIfAny(uint32_t Parent, uint32_t Arc) const { return FChildren.Find(Parent, Arc); }

TMibTree::TMatch TMibTree::Find(std::span<const uint32_t> Oid) const {
  TMatch match;
  uint32_t node = 0;
  for (size_t i = 0; i < Oid.size(); ++i) {
    node = ChildIfAny(node, Oid[i]);
    if (node == 0) break;
    if (!FNodes[node].Name.empty()) match = {&FNodes[node], i + 1};
  }
  return match;
}

TMibTree::TMatch TMibTree::FindDotted(std::string_view Dotted) const {
  TMatch match;
  uint32_t node = 0;
  uint64_t arc = 0;
  bool digits = false;
  bool walking = true;  // every arc so far has a node
  for (size_t i = 0; i <= Dotted.size(); ++i) {
    const char c = i < Dotted.size() ? Dotted[i] : '.';
    if (c >= '0' && c <= '9') {
      arc = arc * 10 + static_cast<uint64_t>(c - '0');
      if (arc > UINT32_MAX) return {};
      digits = true;
      continue;
    }
    if (c != '.' || !digits) return {};
    if (walking) {
      node = ChildIfAny(node, static_cast<uint32_t>(arc));
      walking = node != 0;
      if (walking && !FNodes[node].Name.empty()) match = {&FNodes[node], i};
    }
    arc = 0;
    digits = false;
  }
  return match;
}

uint32_t TMibTree::Walk(std::span<const uint32_t> Oid) const {
  uint32_t node = 0;
  for (const uint32_t arc : Oid) {
    node = ChildIfAny(node, arc);
    if (node == 0) break;
  }
  return node;
}

const TMibNode* TMibTree::FindExact(std::span<const uint32_t> Oid) const {
  const uint32_t node = Walk(Oid);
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
  // Walked edge by edge rather than looked up as a whole identifier: no identifier is built.
  const auto notificationAt = [this](uint32_t Parent, uint32_t Arc) -> const TMibNode* {
    const uint32_t node = Parent == 0 ? 0 : ChildIfAny(Parent, Arc);
    return node != 0 && IsNotification(&FNodes[node]) ? &FNodes[node] : nullptr;
  };
  if (Generic < EnterpriseSpecific) return notificationAt(Walk(SnmpTraps), Generic + 1);
  const uint32_t enterprise = Walk(Enterprise);
  if (enterprise == 0) return nullptr;
  const uint32_t zero = ChildIfAny(enterprise, 0);
  if (const TMibNode* node = notificationAt(zero, Specific)) return node;
  return notificationAt(enterprise, Specific);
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
    if (const std::optional<TMibOid> arcs = DecodeBerOid(Value.Octets)) return text + NameOf(*arcs);
  }
  const TMibObject* object = match.Node ? ObjectOf(*match.Node) : nullptr;
  return text + (object ? ShowMibValue(Value, object->Syntax.get(), object->Units) : ShowMibValue(Value, nullptr, {}));
}

TMibOid TMibTree::OidOf(const TMibNode& Node) const {
  TMibOid oid(Node.Depth);
  const TMibNode* node = &Node;
  for (size_t i = Node.Depth; i > 0; --i, node = &FNodes[node->Parent]) oid[i - 1] = node->Arc;
  return oid;
}

std::string_view TMibTree::ModuleOf(const TMibNode& Node) const {
  return Node.Module < FModules.size() ? std::string_view(FModules[Node.Module].Name) : std::string_view();
}

const TMibObject* TMibTree::ObjectOf(const TMibNode& Node) const {
  return Node.Kind == TMibKind::ObjectType && Node.Detail >= 0 ? &FObjects[static_cast<size_t>(Node.Detail)] : nullptr;
}

const TMibNotification* TMibTree::NotificationOf(const TMibNode& Node) const {
  return IsNotification(&Node) && Node.Detail >= 0 ? &FNotifications[static_cast<size_t>(Node.Detail)] : nullptr;
}

std::vector<std::string> TMibTree::ListLines() const {
  std::vector<const TMibModuleInfo*> modules;
  for (const TMibModuleInfo& module : FModules) modules.push_back(&module);
  std::sort(modules.begin(), modules.end(), [](const auto* a, const auto* b) { return a->Name < b->Name; });
  std::vector<std::string> lines;
  for (const TMibModuleInfo* module : modules)
    lines.push_back(module->Name + "  " + (module->File.empty() ? "(built in)" : module->File));
  for (const TMibMessage& message : FMessages) lines.push_back(message.Format());
  return lines;
}
