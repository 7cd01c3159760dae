// The maker's trap catalogue: device family and trap name of a version-1 trap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A trap's family and name as the catalogue knows them.
struct TTrapName {
  const char* Family = nullptr;  // "Velmora", "Castrel" or "Castrel-" (the suffix form); none for another enterprise
  const char* Name = nullptr;    // the trap's name in its family's table; none when it is not there
};

TTrapName NameTrap(const std::string& OldTrapEnterprise, int32_t OldTrapSpec);

// The columns that end line 1 of a display entry, from the trap's enterprise identifier and its
// specific-trap code: "Velmora", "<name>"; "Castrel", "<name>"; "Castrel-", "<name>"; or the raw
// "OID:<enterprise> ", "Specific:<code>" (with "Castrel-" in front for the suffix form) when the
// catalogue does not know the trap. Columns, not one text with TABs: the enterprise identifier of
// an unknown trap, which a device may fill with any octets, stays inside one column.
std::vector<std::string> DescribeTrapColumns(const std::string& OldTrapEnterprise, int32_t OldTrapSpec);
