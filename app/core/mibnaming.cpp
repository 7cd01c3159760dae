#include "app/core/mibnaming.h"

#include "mib/mibvalue.h"
#include "snmp/asn1util.h"

namespace {

// Dotted decimal text as arcs into Arcs; false when it is not one (a device may send anything).
bool ParseArcs(std::string_view Dotted, TMibOid& Arcs) {
  Arcs.clear();
  if (Dotted.empty()) return false;
  uint64_t arc = 0;
  bool digits = false;
  for (const char c : Dotted) {
    if (c == '.') {
      if (!digits) return false;
      Arcs.push_back(static_cast<uint32_t>(arc));
      arc = 0;
      digits = false;
    } else if (c >= '0' && c <= '9') {
      arc = arc * 10 + static_cast<uint64_t>(c - '0');
      if (arc > UINT32_MAX) return false;
      digits = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  Arcs.push_back(static_cast<uint32_t>(arc));
  return true;
}

// The value as the MIB library takes it; a value cut short by the message's end has no content.
TMibValue MibValueOf(const TTrapBinding& Binding) {
  switch (Binding.Tag) {
    case MibTag::Integer:
      return TMibValue::OfInteger(BerSignedValue(Binding.Octets));
    case MibTag::Counter32:
    case MibTag::Gauge32:
    case MibTag::TimeTicks:
      return TMibValue::OfUnsigned(Binding.Tag, BerUnsignedValue(Binding.Octets));
    case MibTag::Counter64: {
      uint64_t value = 0;  // the low 64 bits of a longer content
      for (const char octet : Binding.Octets) value = value << 8 | static_cast<uint8_t>(octet);
      return TMibValue::OfUnsigned(Binding.Tag, value);
    }
    default:
      return TMibValue::OfOctets(Binding.Tag, Binding.Octets);
  }
}

}  // namespace

std::optional<TMibTrapName> MibTrapName(const TMibTree& Mibs, std::string_view Enterprise, int32_t Generic,
                                        int32_t Specific) {
  TMibOid enterprise;
  if (!ParseArcs(Enterprise, enterprise) || Generic < 0 || Specific < 0) return std::nullopt;
  const TMibNode* node = Mibs.FindTrap(enterprise, static_cast<uint32_t>(Generic), static_cast<uint32_t>(Specific));
  if (!node) return std::nullopt;
  return TMibTrapName{Mibs.ModuleOf(*node), node->Name};
}

std::optional<TMibBindingText> MibBindingText(const TMibTree& Mibs, const TTrapBinding& Binding, TMibOid& Arcs) {
  if (!ParseArcs(Binding.Oid, Arcs)) return std::nullopt;
  const TMibTree::TMatch match = Mibs.Find(Arcs);
  if (!match.Node) return std::nullopt;
  const TMibObject* object = Mibs.ObjectOf(*match.Node);
  if (!object && match.Length != Arcs.size()) return std::nullopt;
  TMibBindingText text;
  text.Name = match.Node->Name;
  for (size_t i = match.Length; i < Arcs.size(); ++i) {
    text.Name += '.';
    text.Name += std::to_string(Arcs[i]);
  }
  if (!Binding.Whole) return text;  // no value to show
  const TMibValue value = MibValueOf(Binding);
  if (value.Tag == MibTag::ObjectIdentifier) {
    if (const std::optional<TMibOid> arcs = DecodeBerOid(value.Octets)) {
      text.Value = Mibs.NameOf(*arcs);
      return text;
    }
  }
  text.Value = object ? ShowMibValue(value, object->Syntax.get(), object->Units) : ShowMibValue(value, nullptr, {});
  return text;
}
