/*
 * Keeps a trap's bindings as offsets and sizes into one shared string, and turns their raw values
 * into text and type names. AddBinding appends an identifier and a value; NameBinding later
 * appends the name and line of a binding already added; Binding makes views from the stored
 * offsets. Offsets stay right when the string grows and moves, which pointers would not.
 */
#include "app/core/trap.h"

#include "snmp/asn1util.h"

// The views last only until the next AddBinding, NameBinding or ClearBindings, since each can move
// or drop the octets. Index is not checked and must be below BindingCount().
TTrapBinding TTrap::Binding(size_t Index) const {
  const TStoredBinding& b = FBindings[Index];
  const std::string_view octets = FOctets;
  return {octets.substr(b.OidAt, b.OidSize),     b.Tag,
          octets.substr(b.ValueAt, b.ValueSize), b.Whole,
          octets.substr(b.NameAt, b.NameSize),   octets.substr(b.LineAt, b.LineSize)};
}

void TTrap::AddBinding(std::string_view Oid, int32_t Tag, std::string_view Octets, bool Whole) {
  const size_t oidAt = FOctets.size();
  FOctets += Oid;
  const size_t valueAt = FOctets.size();
  FOctets += Octets;
  FBindings.push_back({oidAt, Oid.size(), valueAt, Octets.size(), Tag, Whole});
}

// Line must not view this trap's own octets: appending Name first can move them. Naming a binding
// again appends anew, and the earlier texts stay unreferenced until ClearBindings.
void TTrap::NameBinding(size_t Index, std::string_view Name, std::string_view Line) {
  TStoredBinding& b = FBindings[Index];
  b.NameAt = FOctets.size();
  b.NameSize = Name.size();
  FOctets += Name;
  b.LineAt = FOctets.size();
  b.LineSize = Line.size();
  FOctets += Line;
}

void TTrap::ClearBindings() {
  FBindings.clear();
  // The storage is kept from one trap to the next, but not what a huge one grew: an ordinary trap
  // needs a few hundred octets.
  constexpr size_t KeptOctets = 64 * 1024;
  // The test is on capacity because clear() keeps it; swapping with an empty temporary is what
  // gives the memory back.
  if (FOctets.capacity() > KeptOctets) {
    std::string().swap(FOctets);
  } else {
    FOctets.clear();
  }
  BindingsLeft = 0;
  LeftOctets = 0;
}

namespace {

constexpr int32_t IntegerTag = 0x02, Counter32Tag = 0x41, TimeTicksTag = 0x43, Counter64Tag = 0x46;

uint64_t Unsigned64(std::string_view Octets) {
  uint64_t value = 0;
  // The cast keeps an octet of 0x80 or more from being sign-extended over the higher bits. Octets
  // 01 02 give 258; with more than eight, the first ones are shifted out. Empty content gives 0.
  for (const char octet : Octets) value = value << 8 | static_cast<uint8_t>(octet);
  return value;
}

}  // namespace

std::string BindingValueText(const TTrapBinding& Binding) {
  if (!Binding.Whole) return {};
  // The range 0x41 to 0x43 takes in Gauge32 (0x42), which has no constant here.
  if (Binding.Tag >= Counter32Tag && Binding.Tag <= TimeTicksTag)
    return std::to_string(BerUnsignedValue(Binding.Octets));
  if (Binding.Tag == Counter64Tag) return std::to_string(Unsigned64(Binding.Octets));
  return BerContentText(Binding.Tag, Binding.Octets);
}

bool IsNumberValue(const TTrapBinding& Binding) {
  return Binding.Whole && (Binding.Tag == IntegerTag || (Binding.Tag >= Counter32Tag && Binding.Tag <= TimeTicksTag) ||
                           Binding.Tag == Counter64Tag);
}

std::string BindingTypeName(int32_t Tag) {
  switch (Tag) {
    case 0x01:
      return "BOOLEAN";
    case IntegerTag:
      return "INTEGER";
    case 0x03:
      return "BIT STRING";
    case 0x04:
      return "OCTET STRING";
    case 0x05:
      return "NULL";
    case 0x06:
      return "OBJECT IDENTIFIER";
    case 0x30:
      return "SEQUENCE";
    case 0x40:
      return "IpAddress";
    case Counter32Tag:
      return "Counter32";
    case 0x42:
      return "Gauge32";
    case TimeTicksTag:
      return "TimeTicks";
    case 0x44:
      return "Opaque";
    case Counter64Tag:
      return "Counter64";
    case 0x80:
      return "noSuchObject";
    case 0x81:
      return "noSuchInstance";
    case 0x82:
      return "endOfMibView";
    default: {
      static constexpr char Hex[] = "0123456789ABCDEF";
      // Only the low octet of the tag is shown: 0x1A gives "0x1A", and so would 0x11A.
      const auto octet = static_cast<uint8_t>(Tag);
      return {'0', 'x', Hex[octet >> 4], Hex[octet & 15]};
    }
  }
}
