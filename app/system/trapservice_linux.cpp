#include "app/system/trapservice.h"

// Linux has no such service: what holds a port there is any other program.
bool SnmpTrapServiceRunning() { return false; }
