#include "app/core/trapservicehint.h"

std::string TrapServiceHint(uint16_t Port, TSocketError BindError, const std::function<bool()>& ServiceRunning) {
  // Windows answers either, depending on how the service opened the port.
  const bool refused = BindError == TSocketError::AddressInUse || BindError == TSocketError::PermissionDenied;
  if (Port != 162 || !refused || !ServiceRunning()) return {};
  return " (Windows' SNMP Trap service is running and holds the port: stop it with \"sc stop SNMPTRAP\" as "
         "administrator, or set its start type to Manual in Services)";
}
