#include "app/core/trap.h"

#include "snmp/asn1util.h"

TTrapBinding TTrap::Binding(size_t Index) const {
  const TStoredBinding& b = FBindings[Index];
  const std::string_view octets = FOctets;
  return {octets.substr(b.OidAt, b.OidSize), b.Tag, octets.substr(b.ValueAt, b.ValueSize), b.Whole};
}

void TTrap::AddBinding(std::string_view Oid, int32_t Tag, std::string_view Octets, bool Whole) {
  const size_t oidAt = FOctets.size();
  FOctets += Oid;
  const size_t valueAt = FOctets.size();
  FOctets += Octets;
  FBindings.push_back({oidAt, Oid.size(), valueAt, Octets.size(), Tag, Whole});
}

void TTrap::ClearBindings() {
  FBindings.clear();
  FOctets.clear();
  BindingsLeft = 0;
  LeftOctets = 0;
}

std::string BindingValueText(const TTrapBinding& Binding) {
  if (!Binding.Whole) return {};
  constexpr int32_t Counter32Tag = 0x41, TimeTicksTag = 0x43;
  if (Binding.Tag >= Counter32Tag && Binding.Tag <= TimeTicksTag)
    return std::to_string(BerUnsignedValue(Binding.Octets));
  return BerContentText(Binding.Tag, Binding.Octets);
}
