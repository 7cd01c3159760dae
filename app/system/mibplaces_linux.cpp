/*
 * Builds the MIB search list without checking that either folder exists.
 */
#include "app/system/mibplaces.h"

#include "app/system/xdgfolder.h"

std::vector<std::string> MibPlaces() {
  return {XdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/dovrane/mibs", "/usr/share/snmp/mibs"};
}
