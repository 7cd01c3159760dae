// The trap catalogue: which enterprises' traps are shown, and the device family and trap name of
// each. Its default contents are the maker's: its enterprise subtree and the tables of its two
// families.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TTrap;

// A trap's family and name as the catalogue knows them.
struct TTrapName {
  const char* Family = nullptr;  // "Velmora", "Castrel" or "Castrel-" (the suffix form); none for another enterprise
  const char* Name = nullptr;    // the generic trap's name, else the name in its family's table; none when not there
  // Whether the family and name tell the enterprise apart, so that an entry need not show its
  // identifier: not so for another enterprise, nor for a suffix form the table lacks.
  bool EnterpriseNamed = false;
};

class TTrapCatalogue {
 public:
  // The maker's enterprise subtree; the trailing dot keeps out 1.3.6.1.4.1.87430.
  static constexpr std::string_view MakerSubtree = "1.3.6.1.4.1.8743.";

  // Whether traps of this enterprise are shown: those of the maker's subtree.
  bool Keeps(std::string_view Enterprise) const { return Enterprise.starts_with(MakerSubtree); }

  // A generic-trap code 0 to 5 names the trap by its RFC 1157 name (coldStart, warmStart,
  // linkDown, linkUp, authenticationFailure, egpNeighborLoss) whatever the enterprise; 6
  // (enterpriseSpecific) and any other code leave the name to the family's table and the
  // specific-trap code. The family is the enterprise's either way.
  TTrapName Name(const std::string& Enterprise, int32_t Generic, int32_t Specific) const;
  // Gives Trap the family and name of its enterprise and codes.
  void NameTrap(TTrap& Trap) const;
};
