// The maker's trap catalogue: device family and trap name of a version-1 trap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A trap's family and name as the catalogue knows them.
struct TTrapName {
  const char* Family = nullptr;  // "Velmora", "Castrel" or "Castrel-" (the suffix form); none for another enterprise
  const char* Name = nullptr;    // the generic trap's name, else the name in its family's table; none when not there
};

// A generic-trap code 0 to 5 names the trap by its RFC 1157 name (coldStart, warmStart, linkDown,
// linkUp, authenticationFailure, egpNeighborLoss) whatever the enterprise; 6 (enterpriseSpecific)
// and any other code leave the name to the catalogue and the specific-trap code. The family is the
// enterprise's either way.
TTrapName NameTrap(const std::string& OldTrapEnterprise, int32_t OldTrapGen, int32_t OldTrapSpec);

// The columns that end line 1 of a display entry, from the trap's enterprise identifier, its
// generic-trap and its specific-trap code: "Velmora", "<name>"; "Castrel", "<name>"; "Castrel-",
// "<name>"; or, where the catalogue does not know the enterprise, the raw "OID:<enterprise> " in
// place of the family (after "Castrel-" for an unknown suffix form). The name is NameTrap's, or
// "Specific:<code>" when it has none. Columns, not one text with TABs: the enterprise identifier,
// which a device may fill with any octets, stays inside one column.
std::vector<std::string> DescribeTrapColumns(const std::string& OldTrapEnterprise, int32_t OldTrapGen,
                                             int32_t OldTrapSpec);
