/*
 * Decides which enterprises' traps are kept and gives a trap and its bindings the names they are
 * shown by. NameTrap first looks the enterprise and codes up in the fixed tables through Name,
 * then asks the MIB tree, whose answer replaces the family and name only outside the maker's
 * subtree. NameBindings then writes each binding's name and line back into the trap. The
 * enterprise, codes and bindings must therefore be in the trap before NameTrap is called. The
 * catalogue itself is not changed by naming, and the MIB tree is shared and constant.
 */
#include "app/core/trapcatalogue.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/core/bindingtext.h"
#include "app/core/mibnaming.h"
#include "app/core/trap.h"
#include "mib/mibloader.h"

namespace {

struct TCodeName {
  int32_t Code;
  const char* Name;
};

constexpr std::array VelmoraTraps{
    TCodeName{1, "Running"},
    TCodeName{2, "Powerfail"},
    TCodeName{3, "Reboot request"},
    TCodeName{4, "Lua rebooted"},
    TCodeName{5, "Running on battery"},
    TCodeName{6, "Running on mains"},
    TCodeName{7, "Reconfigured"},
    TCodeName{9, "User message"},
    TCodeName{16, "Authentication failure"},
    TCodeName{32, "Channel connected"},
    TCodeName{33, "Channel disconnected"},
    TCodeName{34, "Channel memory full"},
    TCodeName{35, "Channel quiet"},
    TCodeName{64, "Comfort trap"},
    TCodeName{65, "Global memory full"},
    TCodeName{66, "Temperature low"},
    TCodeName{67, "Temperature high"},
};

constexpr std::array CastrelTraps{
    TCodeName{6, "Running"},
    TCodeName{7, "Reboot request"},
    TCodeName{8, "Powerfail"},
    TCodeName{9, "IP address assigned"},
    TCodeName{15, "Comfort trap"},
    TCodeName{16, "Weblock mismatch"},
    TCodeName{17, "Secret mismatch"},
    TCodeName{18, "Cipher configuration error"},
    TCodeName{29, "FTP authentication failure"},
    TCodeName{32, "SMTP success"},
    TCodeName{33, "SMTP failure"},
    TCodeName{40, "Autobauding started"},
    TCodeName{41, "Autobauding completed"},
    TCodeName{48, "Memory full"},
    TCodeName{49, "Memory not full"},
    TCodeName{50, "Source quiet"},
    TCodeName{51, "Source sending"},
    TCodeName{64, "TCP1 failed to connect"},
    TCodeName{65, "TCP2 failed to connect"},
    TCodeName{78, "SMTP socket failure"},
    TCodeName{80, "Source connected"},
    TCodeName{81, "Destination connected"},
    TCodeName{93, "FTP client connected"},
    TCodeName{94, "SMTP connected"},
    TCodeName{95, "Live access connected"},
    TCodeName{96, "Source disconnected"},
    TCodeName{97, "Destination disconnected"},
    TCodeName{109, "FTP client disconnected"},
    TCodeName{111, "Live access disconnected"},
};

struct TSuffixName {
  std::string_view Suffix;
  const char* Name;
};

constexpr std::array CastrelSuffixTraps{
    TSuffixName{"1.1", "Running"},
    TSuffixName{"2.1", "IP address assigned"},
    TSuffixName{"3.1", "Source disconnected"},
    TSuffixName{"3.2", "Destination disconnected"},
    TSuffixName{"3.3", "Live access disconnected"},
    TSuffixName{"4.1", "Source connected"},
    TSuffixName{"4.2", "Destination connected"},
    TSuffixName{"4.3", "Live access connected"},
    TSuffixName{"6.1", "Powerfail"},
};

constexpr std::string_view VelmoraEnterprise = "1.3.6.1.4.1.8743.1.3";
constexpr std::string_view CastrelEnterprise = "1.3.6.1.4.1.8743.1.2";
constexpr std::string_view CastrelSuffixPrefix = "1.3.6.1.4.1.8743.1.1";

template <size_t N>
const char* NameOf(const std::array<TCodeName, N>& table, int32_t code) {
  // A plain search by code, since the codes have gaps (Velmora has 7 and 9 but no 8) and cannot
  // serve as indexes.
  for (const TCodeName& row : table)
    if (row.Code == code) return row.Name;
  return nullptr;
}

// RFC 1157's generic traps, by code.
constexpr std::array GenericTraps{
    "coldStart", "warmStart", "linkDown", "linkUp", "authenticationFailure", "egpNeighborLoss",
};

// The name of generic-trap code 0 to 5; none for enterpriseSpecific (6) and codes outside the range.
const char* GenericName(int32_t code) {
  // The sign is tested before the cast, which would turn a negative code into a huge index.
  return code >= 0 && static_cast<size_t>(code) < GenericTraps.size() ? GenericTraps[code] : nullptr;
}

// The family and name in the maker's tables, by enterprise and specific-trap code.
TTrapName CatalogueName(const std::string& enterprise, int32_t code) {
  // A known enterprise with an unlisted code still returns its family, with a null name: Velmora
  // with code 8 gives {"Velmora", nullptr}.
  if (enterprise == VelmoraEnterprise) return {"Velmora", NameOf(VelmoraTraps, code)};
  if (enterprise == CastrelEnterprise) return {"Castrel", NameOf(CastrelTraps, code)};
  if (enterprise.starts_with(CastrelSuffixPrefix)) {
    // The character after the prefix (a dot when well formed) is skipped whatever it is.
    const size_t suffixStart = CastrelSuffixPrefix.size() + 1;
    // The size test is needed because substr throws when it starts past the end: an enterprise
    // equal to the prefix has 20 characters, while the suffix would start at 21. For
    // "1.3.6.1.4.1.8743.1.1.3.2" the suffix is "3.2", which names "Destination disconnected". The
    // specific code plays no part in this form.
    const std::string_view suffix =
        enterprise.size() > suffixStart ? std::string_view(enterprise).substr(suffixStart) : std::string_view();
    for (const TSuffixName& row : CastrelSuffixTraps)
      if (row.Suffix == suffix) return {"Castrel-", row.Name};
    return {"Castrel-", nullptr};
  }
  return {};
}

}  // namespace

bool TEnterpriseSelection::Keeps(std::string_view Enterprise) const {
  if (Any || (Maker && Enterprise.starts_with(TTrapCatalogue::MakerSubtree))) return true;
  // A prefix matches only at the end of an arc: "1.3.6.1.4.1.9" keeps itself and "1.3.6.1.4.1.9.1"
  // but not "1.3.6.1.4.1.99". MakerSubtree above needs no such test, as it ends in a dot.
  for (const std::string& prefix : Prefixes)
    if (Enterprise.starts_with(prefix) && (Enterprise.size() == prefix.size() || Enterprise[prefix.size()] == '.'))
      return true;
  return false;
}

std::string TEnterpriseSelection::Text() const {
  if (Any) return "any enterprise";
  std::string text;
  // The separator depends on whether anything has been written yet, so the first prefix gets none.
  // With no prefixes and neither flag set, the result is empty.
  for (const std::string& prefix : Prefixes) text += (text.empty() ? "" : ", ") + prefix;
  if (Maker) text += text.empty() ? "the maker's enterprise" : " and the maker's enterprise";
  return text;
}

std::shared_ptr<const TMibTree> BuiltinMibTree() {
  // Loaded on the first call and shared by later ones; the language makes the initialisation of a
  // local static happen once even when threads call together.
  static const std::shared_ptr<const TMibTree> tree = std::make_shared<const TMibTree>(LoadMibFolders({}));
  return tree;
}

// A null Mibs is replaced here, so FMibs is never null and the other methods dereference it
// without a test.
TTrapCatalogue::TTrapCatalogue(TEnterpriseSelection Enterprises, std::shared_ptr<const TMibTree> Mibs)
    : FEnterprises(std::move(Enterprises)), FMibs(Mibs ? std::move(Mibs) : BuiltinMibTree()) {}

TTrapName TTrapCatalogue::Name(const std::string& Enterprise, int32_t Generic, int32_t Specific) const {
  TTrapName trap = CatalogueName(Enterprise, Specific);
  // A suffix form is known by its suffix alone, so one the table lacks shows its identifier, as
  // another enterprise does; an unknown code of a known enterprise shows only the code.
  trap.EnterpriseNamed = trap.Family && (trap.Name || std::string_view(trap.Family) != "Castrel-");
  // This has to follow the setting of EnterpriseNamed, which judges by the table's name. Were the
  // generic name put in first, a coldStart from a suffix form the table lacks would count as
  // naming its enterprise, and the identifier would be hidden.
  if (const char* generic = GenericName(Generic)) trap.Name = generic;
  return trap;
}

void TTrapCatalogue::NameTrap(TTrap& Trap) const {
  const TTrapName name = Name(Trap.Enterprise, Trap.Generic, Trap.Specific);
  // Null becomes empty text here, because a std::string must not be assigned a null pointer.
  Trap.Family = name.Family ? name.Family : "";
  Trap.Name = name.Name ? name.Name : "";
  Trap.EnterpriseNamed = name.EnterpriseNamed;
  const std::optional<TMibTrapName> notification = MibTrapName(*FMibs, Trap.Enterprise, Trap.Generic, Trap.Specific);
  // Module and Notification are set for the maker's traps too, though their Family and Name stay
  // as the tables gave them. Both are overwritten when nothing is found, so a reused trap keeps no
  // old names.
  Trap.Module = notification ? notification->Module : "";
  Trap.Notification = notification ? notification->Name : "";
  const bool maker = Trap.Enterprise.starts_with(MakerSubtree);
  // With no notification found, another enterprise's trap keeps what Name gave: no family, and a
  // name only for generic codes 0 to 5.
  if (!maker && notification) {
    Trap.Family = notification->Module;
    Trap.Name = notification->Name;
    // The generic traps' enterprise is the agent's own identifier, which their name does not tell.
    Trap.EnterpriseNamed = Trap.Generic < 0 || Trap.Generic > 5;
  }
  NameBindings(Trap, maker);
}

void TTrapCatalogue::NameBindings(TTrap& Trap, bool Maker) const {
  TMibOid arcs;
  std::string line;
  for (size_t i = 0; i < Trap.BindingCount(); ++i) {
    // This binding views the trap's storage, which NameBinding below appends to and may move, so
    // it must not be used after that call. The name and line passed there are strings of their own
    // for the same reason.
    const TTrapBinding binding = Trap.Binding(i);
    const std::optional<TMibBindingText> named = MibBindingText(*FMibs, binding, arcs);
    // The MIB's name is recorded even where the line below is made from the maker's labels, so a
    // binding's name and line can differ in wording.
    const std::string name = named ? named->Name : std::string();
    if (named && !Maker && !IsMakerObject(binding.Oid))
      line = named->Name + ": " + named->Value;
    else
      line = DescribeBinding(binding.Oid, BindingValueText(binding), binding.Tag);
    Trap.NameBinding(i, name, line);
  }
}
