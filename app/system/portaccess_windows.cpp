#include "app/system/portaccess.h"

// Winsock refuses a bind with WSAEACCES when another socket holds the port with
// SO_EXCLUSIVEADDRUSE, as the system's SNMP Trap service does with port 162.
std::string PortAccessRemedy(const std::string& /*Executable*/) {
  return "stop the program that holds it, usually the SNMP Trap service";
}
