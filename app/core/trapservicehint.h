// What to add when the trap port cannot be bound because, on Windows, the system's own SNMP Trap
// service (SNMPTRAP, on port 162 while it runs) holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "snmp/socketerror.h"

// For a bind of Port that failed with BindError: " (Windows' SNMP Trap service ...
// how to stop it)" when the port is 162, the bind failed as "address in use" or "permission
// denied", and ServiceRunning, asked only then, answers true; otherwise nothing.
std::string TrapServiceHint(uint16_t Port, TSocketError BindError, const std::function<bool()>& ServiceRunning);
