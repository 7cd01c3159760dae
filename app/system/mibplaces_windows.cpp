/*
 * Builds the MIB search list from the environment; with APPDATA unset or empty, only the program's
 * own folder remains.
 */
#include "app/system/mibplaces.h"

#include <cstdlib>

#include "app/system/executable.h"

std::vector<std::string> MibPlaces() {
  std::vector<std::string> places;
  if (const char* roaming = std::getenv("APPDATA"); roaming && *roaming)
    places.push_back(std::string(roaming) + "\\Dovrane\\mibs");
  places.push_back(PathIn(ExecutableFolder(), "mibs"));
  return places;
}
