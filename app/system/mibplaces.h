// Where MIB modules are looked for besides the folders the configuration lists.
#pragma once

#include <string>
#include <vector>

// In the order they are read (a module found twice: the first). Linux: $XDG_DATA_HOME/dovrane/mibs
// (XDG_DATA_HOME unset or not an absolute path: ~/.local/share/dovrane/mibs), then
// /usr/share/snmp/mibs, where net-snmp's tools look and the package puts the maker's module.
// Windows: %APPDATA%\Dovrane\mibs, then the mibs folder beside the program, where the installer
// puts the maker's module.
std::vector<std::string> MibPlaces();
