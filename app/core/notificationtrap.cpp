#include "app/core/notificationtrap.h"

#include <string_view>

#include "app/core/bindingtext.h"
#include "snmp/netutil.h"
#include "snmp/snmprec.h"

namespace {

constexpr std::string_view SysUpTime = "1.3.6.1.2.1.1.3.0";
constexpr std::string_view SnmpTrapOid = "1.3.6.1.6.3.1.1.4.1.0";
constexpr std::string_view SnmpTrapEnterprise = "1.3.6.1.6.3.1.1.4.3.0";
constexpr std::string_view SnmpTrapAddress = "1.3.6.1.6.3.18.1.3.0";
// coldStart (.1) to egpNeighborLoss (.6): generic traps 0 to 5.
constexpr std::string_view SnmpTraps = "1.3.6.1.6.3.1.1.5";

std::string_view WithoutLastArc(std::string_view Oid) {
  const size_t dot = Oid.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : Oid.substr(0, dot);
}

}  // namespace

bool TNotificationTrap::Map(const TSNMPMibList& Bindings) {
  FBindings.clear();
  FAgentAddress.clear();
  std::string_view trapOid, enterprise, upTime;
  bool found = false;
  for (size_t i = 0; i < Bindings.size(); ++i) {
    const TSNMPMib& mib = Bindings[i];
    if (i < 2 && mib.ObjectId == SysUpTime) {
      upTime = mib.ValueText;
    } else if (i < 2 && mib.ObjectId == SnmpTrapOid) {
      trapOid = mib.ValueText;
      found = true;
    } else {
      // The other bindings stay, snmpTrapAddress.0 and snmpTrapEnterprise.0 among them, as the
      // RFC keeps them; so do Counter64 values, which it drops only because a version-1 message
      // cannot carry them, and which a viewer can show.
      if (mib.ObjectId == SnmpTrapEnterprise) enterprise = mib.ValueText;
      if (mib.ObjectId == SnmpTrapAddress) FAgentAddress = mib.ValueText;
      FBindings.push_back(static_cast<uint32_t>(i));
    }
  }
  if (!found) return false;

  FTimeTicks = StrToIntDef(upTime, 0);
  const int32_t last = LastArcOf(trapOid);
  if (WithoutLastArc(trapOid) == SnmpTraps && last >= 1 && last <= 6) {
    FGeneric = last - 1;
    FSpecific = 0;
    FEnterprise = enterprise.empty() ? SnmpTraps : enterprise;
    return true;
  }
  FGeneric = 6;
  FSpecific = last < 0 ? 0 : last;
  // enterprise.0.specific, the form a version-1 trap maps to, loses both last arcs; any other
  // notification identifier only its last.
  const std::string_view parent = WithoutLastArc(trapOid);
  FEnterprise = LastArcOf(parent) == 0 ? WithoutLastArc(parent) : parent;
  return true;
}
