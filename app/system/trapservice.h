// Whether Windows' own SNMP Trap service, which holds UDP port 162 while it runs, is running.
#pragma once

// True while the service SNMPTRAP is running or starting, as the Service Control Manager tells; false
// where there is no such service, or the manager cannot be asked, and on systems without it.
bool SnmpTrapServiceRunning();
