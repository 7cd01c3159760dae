// A trap as every output receives it: one owned, structured value, made once the catalogue has
// named it. Its bindings keep the values as the device sent them (the BER tag and the content
// octets), with the name and the line the catalogue gave each; each output makes the text it shows
// from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "snmp/v3modes.h"

// The PDU a trap arrived in.
enum class TPduKind : uint8_t {
  Trap,        // SNMPv1 Trap-PDU
  SnmpV2Trap,  // SNMPv2-Trap, shown as the version-1 trap it stands for (RFC 3584)
  Inform,      // InformRequest, the same
};

// One variable binding, viewing octets its trap keeps.
struct TTrapBinding {
  std::string_view Oid;     // the name as dotted text
  int32_t Tag = 5;          // the value's BER identifier octet
  std::string_view Octets;  // the value's content octets
  bool Whole = true;        // the value's content lay within the message; else Octets is empty
  std::string_view Name;    // its name from the MIB modules loaded ("ifOperStatus.3"); empty where none names it
  std::string_view Line;    // its line in the entry ("ifOperStatus.3: down(2)", "Serial: 00-A0-C9-14-4E-2F")
};

class TTrap {
 public:
  std::tm Time{};       // the local time it was received, which its entry is dated with
  std::string Sender;   // the address the datagram came from
  std::string Agent;    // the agent address it carries (a notification without one: the sender)
  int32_t Version = 0;  // the message's version field: 0 SNMPv1, 1 SNMPv2c, 3 SNMPv3
  TPduKind Pdu = TPduKind::Trap;
  std::string SecurityName;  // SNMPv3: the user; empty otherwise
  TV3Flags SecurityLevel = TV3Flags::NoAuthNoPriv;
  std::string Enterprise;  // dotted text
  int32_t Generic = 0;     // 0 coldStart .. 5 egpNeighborLoss, 6 enterpriseSpecific
  int32_t Specific = 0;
  uint32_t UpTime = 0;  // hundredths of a second
  // The device family the catalogue names, or the module a MIB names the trap in; empty where neither.
  std::string Family;
  std::string Name;              // the trap's name; empty where none is known
  bool EnterpriseNamed = false;  // the catalogue names the enterprise, so its identifier need not be shown
  std::string Module;            // the MIB module that defines the notification; empty where none does
  std::string Notification;      // its name there ("linkDown", "acmeDoorOpened"); empty where none does

  // The bindings its entry shows, in message order; bindings left out for their size are counted.
  size_t BindingCount() const { return FBindings.size(); }
  TTrapBinding Binding(size_t Index) const;
  void AddBinding(std::string_view Oid, int32_t Tag, std::string_view Octets, bool Whole = true);
  // The catalogue's name and line of the binding at Index (TTrapCatalogue::NameTrap).
  void NameBinding(size_t Index, std::string_view Name, std::string_view Line);
  void ClearBindings();
  uint64_t BindingsLeft = 0;  // bindings after those kept, not shown
  uint64_t LeftOctets = 0;    // the octets of their names and value texts

 private:
  struct TStoredBinding {
    size_t OidAt, OidSize, ValueAt, ValueSize;
    int32_t Tag;
    bool Whole;
    size_t NameAt = 0, NameSize = 0, LineAt = 0, LineSize = 0;
  };
  std::vector<TStoredBinding> FBindings;
  std::string FOctets;  // every binding's identifier and value, then the names and lines given them
};

// A binding's value as its entry and JSON show it: the decoder's text of the content, but
// Counter32, Gauge32 and TimeTicks unsigned, as they are by nature, and Counter64 as the unsigned
// 64-bit number it is (the low 64 bits of a longer content).
std::string BindingValueText(const TTrapBinding& Binding);

// Whether the value is a number JSON can give as one: INTEGER, Counter32, Gauge32, TimeTicks,
// Counter64, whose BindingValueText is then its decimal digits.
bool IsNumberValue(const TTrapBinding& Binding);

// The SMI's name of a value's type: "INTEGER", "OCTET STRING", "OBJECT IDENTIFIER", "IpAddress",
// "Counter32", ...; "0xNN" for a tag of no such type.
std::string BindingTypeName(int32_t Tag);
