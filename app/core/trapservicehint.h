// What to add when the trap port cannot be bound because, on Windows, the system's own SNMP Trap
// service (SNMPTRAP, on port 162 while it runs) holds it.
#pragma once

#include <functional>
#include <string>

// For a bind of Port that failed with BindError (a Winsock code): " (Windows' SNMP Trap service ...
// how to stop it)" when the port is 162, the bind failed as "address in use" or "permission
// denied", and ServiceRunning, asked only then, answers true; otherwise nothing.
std::string TrapServiceHint(const std::string& Port, int BindError, const std::function<bool()>& ServiceRunning);
