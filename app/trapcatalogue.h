// The maker's trap catalogue: device family and trap name of a version-1 trap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The text that ends line 1 of a display entry, from the trap's enterprise identifier and its
// specific-trap code: "Velmora\t<name>", "Castrel\t<name>", "Castrel-\t<name>", or the raw
// "OID:<enterprise> \tSpecific:<code>" (with "Castrel-\t" in front for the suffix form) when the
// catalogue does not know the trap.
std::string DescribeTrap(const std::string& OldTrapEnterprise, int32_t OldTrapSpec);

// The same text as its columns, without the TABs between them: the enterprise identifier of an
// unknown trap, which a device may fill with any octets, stays inside one column.
std::vector<std::string> DescribeTrapColumns(const std::string& OldTrapEnterprise, int32_t OldTrapSpec);
