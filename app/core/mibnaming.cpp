#include "app/core/mibnaming.h"

#include "mib/mibvalue.h"
#include "snmp/asn1util.h"

namespace {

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
  if (Generic < 0 || Specific < 0) return std::nullopt;
  // A generic trap's notification does not depend on its enterprise.
  constexpr int32_t EnterpriseSpecific = 6;
  const std::optional<TMibOid> enterprise = Generic >= EnterpriseSpecific ? ParseMibOid(Enterprise) : TMibOid{};
  if (!enterprise) return std::nullopt;
  const TMibNode* node = Mibs.FindTrap(*enterprise, static_cast<uint32_t>(Generic), static_cast<uint32_t>(Specific));
  if (!node) return std::nullopt;
  return TMibTrapName{Mibs.ModuleOf(*node), node->Name};
}

bool MibBindingText(const TMibTree& Mibs, const TTrapBinding& Binding, bool WithValue, TMibBindingText& Text) {
  const TMibTree::TMatch match = Mibs.FindDotted(Binding.Oid);
  if (!match.Node) return false;
  const TMibObject* object = Mibs.ObjectOf(*match.Node);
  if (!object && match.Length != Binding.Oid.size()) return false;
  Text.Name = match.Node->Name;
  Text.Name += Binding.Oid.substr(match.Length);  // the instance, from its dot
  Text.Value.clear();
  if (!WithValue || !Binding.Whole) return true;  // no value wanted, or none to show
  const TMibValue value = MibValueOf(Binding);
  if (value.Tag == MibTag::ObjectIdentifier) {
    if (const std::optional<TMibOid> arcs = DecodeBerOid(value.Octets)) {
      Text.Value = Mibs.NameOf(*arcs);
      return true;
    }
  }
  Text.Value = object ? ShowMibValue(value, object->Syntax.get(), object->Units) : ShowMibValue(value, nullptr, {});
  return true;
}
