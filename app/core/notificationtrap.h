// The version-1 trap an SNMPv2 notification (SNMPv2-Trap or InformRequest, in an SNMPv2c or
// SNMPv3 message) stands for, by RFC 3584 section 3.2, so that it is shown as that trap is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TSNMPMibList;

class TNotificationTrap {
 public:
  // Maps the notification's bindings; false when they hold no snmpTrapOID.0 among the first two
  // (sysUpTime.0 and snmpTrapOID.0 lead every notification), which leaves no trap to show.
  // Storage is kept from one call to the next.
  bool Map(const TSNMPMibList& Bindings);

  const std::string& Enterprise() const { return FEnterprise; }
  // snmpTrapAddress.0 when the notification carries it; empty otherwise (the sender stands in).
  const std::string& AgentAddress() const { return FAgentAddress; }
  int32_t Generic() const { return FGeneric; }
  int32_t Specific() const { return FSpecific; }
  int32_t TimeTicks() const { return FTimeTicks; }
  // The notification's bindings that the trap keeps, as positions in its binding list: all but
  // sysUpTime.0 and snmpTrapOID.0.
  const std::vector<uint32_t>& Bindings() const { return FBindings; }

 private:
  std::string FEnterprise;
  std::string FAgentAddress;
  int32_t FGeneric = 6;
  int32_t FSpecific = 0;
  int32_t FTimeTicks = 0;
  std::vector<uint32_t> FBindings;
};
