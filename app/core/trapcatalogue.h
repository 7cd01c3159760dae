// The trap catalogue: which enterprises' traps are shown, and the device family and trap name of
// each and the names of its bindings. The maker's tables and labels come first; the MIB modules
// loaded name the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mib/mibtree.h"

class TTrap;

// Which enterprises' traps are shown ([notifications] enterprises): the maker's, any, or those
// under the prefixes listed. A version-2 notification counts by the enterprise RFC 3584 maps it to.
struct TEnterpriseSelection {
  bool Any = false;
  bool Maker = true;                  // the maker's subtree
  std::vector<std::string> Prefixes;  // dotted identifiers: the enterprise itself and every one under it

  bool Keeps(std::string_view Enterprise) const;
  // "any enterprise", "the maker's enterprise", "1.3.6.1.4.1.9 and the maker's enterprise".
  std::string Text() const;
};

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

  // Mibs: the modules loaded; none, the ones built into the program (BuiltinMibTree).
  explicit TTrapCatalogue(TEnterpriseSelection Enterprises = {}, std::shared_ptr<const TMibTree> Mibs = nullptr);

  // Whether traps of this enterprise are shown.
  bool Keeps(std::string_view Enterprise) const { return FEnterprises.Keeps(Enterprise); }
  const TEnterpriseSelection& Enterprises() const { return FEnterprises; }
  const TMibTree& Mibs() const { return *FMibs; }

  // A generic-trap code 0 to 5 names the trap by its RFC 1157 name (coldStart, warmStart,
  // linkDown, linkUp, authenticationFailure, egpNeighborLoss) whatever the enterprise; 6
  // (enterpriseSpecific) and any other code leave the name to the family's table and the
  // specific-trap code. The family is the enterprise's either way.
  TTrapName Name(const std::string& Enterprise, int32_t Generic, int32_t Specific) const;
  // Gives Trap the family and name of its enterprise and codes, the module and notification a MIB
  // names it by, and each binding its name and line. A trap of the maker's subtree is shown by the
  // maker's tables and labels alone, as it always was; another is named by the MIB where the maker's
  // catalogue has no name for it (its module in the family's column, and, for an enterprise-specific
  // trap, its name in place of the enterprise's identifier and code), and so are its bindings but
  // those of the maker's objects.
  void NameTrap(TTrap& Trap) const;

 private:
  void NameBindings(TTrap& Trap, bool Maker) const;

  TEnterpriseSelection FEnterprises;
  std::shared_ptr<const TMibTree> FMibs;
};

// The modules built into the program alone, loaded once.
std::shared_ptr<const TMibTree> BuiltinMibTree();
