/*
 * Loads MIB modules from no folder at all, from a maker's folder and from small sets written to
 * temporary folders, then checks the tree and the messages it carries. The folder tests share one
 * path: Write stores module text, LoadMibFolders builds the tree, Lines turns its messages into
 * text, and queries by OID or name check what was loaded. Messages hold file and line, so moving a
 * line inside a module's text can change an expected message.
 */
#include "mib/mibloader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/tempfolder.h"

namespace {

using namespace std::literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// value() throws when the text does not parse, so a mistyped OID in a test cannot pass unnoticed.
TMibOid Oid(std::string_view dotted) { return ParseMibOid(dotted).value(); }

// Keeps the tree's own order, which the ElementsAre checks rely on; they also fail on any message
// too many.
std::vector<std::string> Lines(const TMibTree& tree) {
  std::vector<std::string> lines;
  for (const TMibMessage& message : tree.Messages()) lines.push_back(message.Format());
  return lines;
}

// Binary mode keeps line ends as written on every platform. The stream closes on return, so the
// text is in the file before a load reads it.
void Write(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// u8string() gives char8_t in C++20, which std::string does not take directly, so the UTF-8 units
// are copied one by one.
std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(MibLoader, NamesTheStandardNotificationsAndTheirObjectsWithoutAnyFile) {
  // With no folders given, whatever the tree knows comes from the built-in modules.
  const TMibTree tree = LoadMibFolders({});
  EXPECT_THAT(Lines(tree), IsEmpty());

  const TMibNode* linkDown = tree.FindNotification(Oid("1.3.6.1.6.3.1.1.5.3"));
  ASSERT_TRUE(linkDown);
  EXPECT_EQ(linkDown->Name, "linkDown");
  EXPECT_EQ(tree.ModuleOf(*linkDown), "IF-MIB");
  ASSERT_TRUE(tree.NotificationOf(*linkDown));
  EXPECT_THAT(tree.NotificationOf(*linkDown)->Objects, ElementsAre("ifIndex", "ifAdminStatus", "ifOperStatus"));

  // Version-1 generic traps 0 to 5, whatever the enterprise.
  const TMibOid anyEnterprise = Oid("1.3.6.1.4.1.9");
  // The index is the generic trap code, which is one less than the last arc of the notification's
  // OID: linkDown has code 2 and ends in 5.3 above.
  const char* const generic[] = {"coldStart",      "warmStart", "linkDown", "linkUp", "authenticationFailure",
                                 "egpNeighborLoss"};
  for (uint32_t code = 0; code < 6; ++code) {
    const TMibNode* trap = tree.FindTrap(anyEnterprise, code, 0);
    ASSERT_TRUE(trap) << code;
    EXPECT_EQ(trap->Name, generic[code]);
  }
  // Code 6 means enterprise-specific, so enterprise and specific number have to match a
  // definition, and none is loaded for this enterprise.
  EXPECT_FALSE(tree.FindTrap(anyEnterprise, 6, 1));

  // The OID is ifOperStatus followed by the instance, so the last arc, 3, stays as a suffix, and
  // the value 2 is shown with its label from the enumeration.
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.2.1.2.2.1.8.3"), TMibValue::OfInteger(2)), "ifOperStatus.3: down(2)");
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.2.1.2.2.1.8.3"), TMibValue::OfInteger(7)),
            "ifOperStatus.3: lowerLayerDown(7)");
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.2.1.2.2.1.7.3"), TMibValue::OfInteger(3)), "ifAdminStatus.3: testing(3)");
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.2.1.2.2.1.1.3"), TMibValue::OfInteger(3)), "ifIndex.3: 3");
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.2.1.1.3.0"), TMibValue::OfUnsigned(MibTag::TimeTicks, 777)),
            "sysUpTime.0: 777");
  // An OBJECT IDENTIFIER value is named too.
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.6.3.1.1.4.1.0"),
                             TMibValue::OfOctets(MibTag::ObjectIdentifier, "\x2b\x06\x01\x06\x03\x01\x01\x05\x04"sv)),
            "snmpTrapOID.0: linkUp");
  // The sv suffix keeps the leading zero octet; as a plain C string the literal would end there
  // and be empty.
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.2.1.2.2.1.6.1"), TMibValue::OfOctets(MibTag::OctetString, "\x00\x1a\x2b"sv)),
            "ifPhysAddress.1: 00:1a:2b");
  // The longest known prefix is named and the arcs after it stay numbers: 1.3.6.1.4.1 is
  // enterprises, and 99999.1.2 is left over. The next OID has no named prefix, so it stays all
  // digits.
  EXPECT_EQ(tree.NameOf(Oid("1.3.6.1.4.1.99999.1.2")), "enterprises.99999.1.2");
  EXPECT_EQ(tree.NameOf(Oid("3.1")), "3.1");

  const TMibNode* ifIndex = tree.FindName("ifIndex");
  ASSERT_TRUE(ifIndex);
  EXPECT_EQ(FormatMibOid(tree.OidOf(*ifIndex)), "1.3.6.1.2.1.2.2.1.1");
  EXPECT_EQ(tree.ObjectOf(*ifIndex)->Syntax->TypeName, "InterfaceIndex");
  EXPECT_EQ(tree.ObjectOf(*tree.FindName("ifEntry"))->Index, std::vector<std::string>{"ifIndex"});
  // Comparing pointers shows that the older module's name leads to the very same node, not to a
  // second one of equal content.
  EXPECT_EQ(tree.FindName("RFC1213-MIB::ifIndex"), ifIndex);
}

TEST(MibLoader, LoadsTheMakersModuleCleanlyAndNamesItsTraps) {
  const TMibTree tree = LoadMibFolders({MAKER_MIB_DIR});
  EXPECT_THAT(Lines(tree), IsEmpty());
  std::vector<std::string> loaded;
  // Built-in modules have an empty File, so this keeps only those read from the folder.
  for (const TMibModuleInfo& module : tree.Modules())
    if (!module.File.empty()) loaded.push_back(module.Name);
  EXPECT_THAT(loaded, ElementsAre("VELMORA-CASTREL-MIB", "VELMORA-CASTREL-TRAP-MIB"));

  const TMibOid velmora = Oid("1.3.6.1.4.1.8743.1.3");
  const TMibOid castrel = Oid("1.3.6.1.4.1.8743.1.2");
  struct TTrap {
    // A reference, which is valid because both enterprises are locals that outlive the loop.
    const TMibOid& Enterprise;
    uint32_t Specific;
    const char* Name;
  };
  for (const TTrap& trap :
       {TTrap{velmora, 2, "velmoraPowerfail"}, TTrap{velmora, 67, "velmoraTemperatureHigh"},
        TTrap{castrel, 6, "castrelRunning"}, TTrap{castrel, 111, "castrelLiveAccessDisconnected"}}) {
    // The 6 is the enterprise-specific generic code; with it the enterprise and the specific
    // number pick the trap.
    const TMibNode* node = tree.FindTrap(trap.Enterprise, 6, trap.Specific);
    ASSERT_TRUE(node) << trap.Name;
    EXPECT_EQ(node->Name, trap.Name);
    EXPECT_EQ(node->Kind, TMibKind::Trap);
  }
  EXPECT_FALSE(tree.FindTrap(velmora, 6, 8));  // a gap in the catalogue
  // By RFC 3584 3.1 the same trap is the notification enterprise.0.specific.
  EXPECT_EQ(tree.FindNotification(Oid("1.3.6.1.4.1.8743.1.3.0.2")), tree.FindTrap(velmora, 6, 2));
  EXPECT_EQ(tree.ModuleOf(*tree.FindTrap(velmora, 6, 2)), "VELMORA-CASTREL-TRAP-MIB");
  // The older Castrel units' enterprises name the trap themselves.
  EXPECT_EQ(tree.NameOf(Oid("1.3.6.1.4.1.8743.1.1.4.2")), "castrelLegacyDestinationConnected");

  // These OIDs are the objects' own, without an instance arc, so no suffix follows the name.
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.4.1.8743.1.3.2.5"), TMibValue::OfInteger(41)),
            "velmoraTemperature: 41 degrees Celsius");
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.4.1.8743.1.3.2.6"), TMibValue::OfInteger(80)), "velmoraMemory: 80 percent");
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.4.1.8743.1.3.2.2"), TMibValue::OfOctets(MibTag::OctetString, "Front office")),
            "velmoraName: Front office");
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.4.1.8743.1.3.2.1"),
                             TMibValue::OfOctets(MibTag::OctetString, "\x00\x1a\x2b\x3c\x4d\x5e"sv)),
            "velmoraSerial: 00-1a-2b-3c-4d-5e");
  // Bits are numbered from the high end of the octet: 0x05 is 00000101, which sets bits 5 and 7.
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.4.1.8743.1.2.1.3"), TMibValue::OfOctets(MibTag::OctetString, "\x05")),
            "castrelConnected: live(5) src(7)");
}

// A module set over several files with arbitrary names, imports in any order.
class MibFolderTest : public testing::Test {
 protected:
  std::filesystem::path Folder(const std::string& name) {
    const std::filesystem::path path = FRoot.Path() / name;
    std::filesystem::create_directories(path);
    return path;
  }
  // GoogleTest makes a new fixture object for each test, so each has a root of its own and the
  // folder name "mibs" can be used again.
  TTempFolder FRoot;
};

TEST_F(MibFolderTest, ResolvesImportsAcrossFilesWhateverTheirNamesAndOrder) {
  const std::filesystem::path folder = Folder("mibs");
  // "a.my" imports from a module whose file sorts after it; the type and the enterprise come
  // from a file without an extension.
  Write(folder / "a.my", R"(
ACME-TRAPS DEFINITIONS ::= BEGIN
IMPORTS NOTIFICATION-TYPE, OBJECT-TYPE FROM SNMPv2-SMI
        acme, AcmeTemp FROM ACME-SMI;
acmeObjects OBJECT IDENTIFIER ::= { acme 1 }
acmeTraps OBJECT IDENTIFIER ::= { acme 0 }
acmeHot NOTIFICATION-TYPE OBJECTS { acmeTemp, acmeState } STATUS current DESCRIPTION "Hot." ::= { acmeTraps 1 }
acmeTemp OBJECT-TYPE SYNTAX AcmeTemp MAX-ACCESS read-only STATUS current DESCRIPTION "T." ::= { acmeObjects 1 }
acmeState OBJECT-TYPE SYNTAX RowStatus MAX-ACCESS read-only STATUS current DESCRIPTION "S." ::= { acmeObjects 2 }
END
)");
  Write(folder / "zz-acme-smi", R"(
ACME-SMI DEFINITIONS ::= BEGIN
IMPORTS enterprises FROM SNMPv2-SMI TEXTUAL-CONVENTION FROM SNMPv2-TC;
acme OBJECT IDENTIFIER ::= { enterprises 4242 }
AcmeTemp ::= TEXTUAL-CONVENTION DISPLAY-HINT "d-1" STATUS current DESCRIPTION "Tenths." SYNTAX Integer32
END
)");
  // Its module has no END and would give a message if it were read. The exact list of messages
  // below shows that a name starting with a dot is passed over.
  Write(folder / ".hidden", "BROKEN DEFINITIONS ::= BEGIN");
  const TMibTree tree = LoadMibFolders({folder});
  // acmeState's RowStatus is not imported: taken from SNMPv2-TC, with a warning.
  EXPECT_THAT(Lines(tree), ElementsAre(PathText(folder / "a.my") +
                                       ":9: warning: RowStatus is not imported; the one in SNMPv2-TC is used"));
  // acmeHot is { acmeTraps 1 } and acmeTraps is { acme 0 }, which makes its OID 4242.0.1. The zero
  // arc falls away for a trap, leaving enterprise 4242 and specific number 1.
  const TMibNode* hot = tree.FindTrap(Oid("1.3.6.1.4.1.4242"), 6, 1);
  ASSERT_TRUE(hot);
  EXPECT_EQ(hot->Name, "acmeHot");
  // The hint "d-1" puts a decimal point before the last digit, so 215 becomes 21.5. It reaches the
  // object through a type imported from the other file.
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.4.1.4242.1.1.0"), TMibValue::OfInteger(215)), "acmeTemp.0: 21.5");
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.4.1.4242.1.2.0"), TMibValue::OfInteger(6)), "acmeState.0: destroy(6)");
  EXPECT_EQ(tree.ObjectOf(*tree.FindName("acmeTemp"))->Syntax->TypeName, "AcmeTemp");
}

TEST_F(MibFolderTest, TheFirstFolderWinsForAModuleFoundTwice) {
  const std::filesystem::path first = Folder("first");
  const std::filesystem::path second = Folder("second");
  Write(first / "X-MIB.txt", "X-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 7 }\nEND\n");
  Write(second / "X-MIB.txt", "X-MIB DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 8 }\nEND\n");
  // The order of this list decides which copy is used. Both files have the same name and differ
  // only in the OID they give x, so the names below tell which one was loaded.
  const TMibTree tree = LoadMibFolders({first, second});
  EXPECT_THAT(Lines(tree), ElementsAre(PathText(second / "X-MIB.txt") + ":1: warning: module X-MIB is also in " +
                                       PathText(first / "X-MIB.txt") + ":1, which is used"));
  EXPECT_EQ(tree.NameOf(Oid("1.7")), "x");
  // The second copy adds nothing to the tree, so only iso is known on this path.
  EXPECT_EQ(tree.NameOf(Oid("1.8")), "iso.8");
}

TEST_F(MibFolderTest, AFileTakesOverFromTheBuiltInModuleOfItsName) {
  const std::filesystem::path folder = Folder("mibs");
  Write(folder / "IF-MIB", R"(
IF-MIB DEFINITIONS ::= BEGIN
IMPORTS OBJECT-TYPE, mib-2 FROM SNMPv2-SMI;
ifEntry OBJECT IDENTIFIER ::= { mib-2 2 2 1 }
ifOperStatus OBJECT-TYPE SYNTAX INTEGER { up(1), down(2), gone(9) } MAX-ACCESS read-only STATUS current
    DESCRIPTION "Replaced." ::= { ifEntry 8 }
END
)");
  const TMibTree tree = LoadMibFolders({folder});
  // Replacing a built-in module is silent, unlike a module found in two folders, which gives a
  // warning.
  EXPECT_THAT(Lines(tree), IsEmpty());
  // Label 9 exists only in the file's enumeration, so showing it proves that the built-in
  // definition is not used.
  EXPECT_EQ(tree.ShowBinding(Oid("1.3.6.1.2.1.2.2.1.8.1"), TMibValue::OfInteger(9)), "ifOperStatus.1: gone(9)");
  // The built-in IF-MIB is gone with its notifications; the rest of the built-in modules stay.
  EXPECT_FALSE(tree.FindNotification(Oid("1.3.6.1.6.3.1.1.5.3")));
  // This is coldStart, which belongs to SNMPv2-MIB and so does not go away with IF-MIB.
  EXPECT_TRUE(tree.FindNotification(Oid("1.3.6.1.6.3.1.1.5.1")));
  const TMibNode* status = tree.FindName("ifOperStatus");
  ASSERT_TRUE(status);
  // A node's Module is an index into Modules(), and that entry names the file the definition came
  // from.
  EXPECT_EQ(tree.Modules()[status->Module].File, PathText(folder / "IF-MIB"));
}

TEST_F(MibFolderTest, AVendorsOtherNameForAStandardNodeDoesNotRenameIt) {
  const std::filesystem::path folder = Folder("mibs");
  // myMgmt falls on 1.3.6.1.2 and mySystem on 1.3.6.1.2.1.1, which the built-in modules already
  // call mgmt and system. Going from OID to name must keep the standard name.
  Write(folder / "alias.mib", R"(
ALIAS-MIB DEFINITIONS ::= BEGIN
IMPORTS OBJECT-IDENTITY, internet, mib-2 FROM SNMPv2-SMI;
myMgmt OBJECT-IDENTITY STATUS current DESCRIPTION "Another name." ::= { internet 2 }
mySystem OBJECT IDENTIFIER ::= { mib-2 1 }
END
)");
  const TMibTree tree = LoadMibFolders({folder});
  EXPECT_THAT(Lines(tree), IsEmpty());
  EXPECT_EQ(tree.NameOf(Oid("1.3.6.1.2.1.1.3.0")), "sysUpTime.0");
  // Arc 9 is not defined under mgmt, so the name comes from the very node that myMgmt also names.
  EXPECT_EQ(tree.NameOf(Oid("1.3.6.1.2.9")), "mgmt.9");
  EXPECT_EQ(tree.NameOf(Oid("1.3.6.1.2.1.1")), "system");
  // The other name still finds the node.
  EXPECT_EQ(tree.FindName("myMgmt"), tree.FindName("mgmt"));
}

TEST_F(MibFolderTest, TellsMissingModulesAndNamesAndLoadsWhatDoesNotNeedThem) {
  const std::filesystem::path folder = Folder("mibs");
  Write(folder / "partial.mib", R"(
PARTIAL-MIB DEFINITIONS ::= BEGIN
IMPORTS enterprises, noSuchThing FROM SNMPv2-SMI
        vendorRoot, VendorType FROM VENDOR-SMI;
here OBJECT IDENTIFIER ::= { enterprises 5 }
there OBJECT IDENTIFIER ::= { vendorRoot 1 }
thereToo OBJECT IDENTIFIER ::= { there 2 }
typed OBJECT-TYPE SYNTAX VendorType MAX-ACCESS read-only STATUS current DESCRIPTION "." ::= { here 1 }
lost OBJECT IDENTIFIER ::= { nowhere 3 }
self OBJECT IDENTIFIER ::= { loop 1 }
loop OBJECT IDENTIFIER ::= { self 1 }
END
)");
  const std::string file = PathText(folder / "partial.mib");
  const TMibTree tree = LoadMibFolders({folder});
  EXPECT_THAT(Lines(tree), ElementsAre(file + ":3: IMPORTS from SNMPv2-SMI: not there: noSuchThing",
                                       file + ":4: IMPORTS from VENDOR-SMI: no such module found",
                                       file + ":9: lost: nowhere is not defined or imported",
                                       file + ":11: loop: its OID is defined in terms of itself",
                                       file + ":2: 2 definitions left out: their OIDs need names that are not loaded"));
  // typed needs only here for its OID, so it is loaded although its type is missing; the type is
  // then Unknown.
  EXPECT_EQ(tree.NameOf(Oid("1.3.6.1.4.1.5.1")), "typed");
  EXPECT_EQ(tree.ObjectOf(*tree.FindName("typed"))->Syntax->Base, TMibBaseType::Unknown);
  EXPECT_FALSE(tree.FindName("there"));
}

TEST_F(MibFolderTest, ACycleOfImportsLeavesItsModulesOutAndTheOthersIn) {
  const std::filesystem::path folder = Folder("mibs");
  Write(folder / "a", "A DEFINITIONS ::= BEGIN\nIMPORTS b FROM B;\na OBJECT IDENTIFIER ::= { b 1 }\nEND\n");
  Write(folder / "b", "B DEFINITIONS ::= BEGIN\nIMPORTS a FROM A;\nb OBJECT IDENTIFIER ::= { a 1 }\nEND\n");
  // C imports from a module of the cycle but places its own node under iso, so it can load without
  // that import.
  Write(folder / "c", "C DEFINITIONS ::= BEGIN\nIMPORTS a FROM A;\nc OBJECT IDENTIFIER ::= { iso 5 }\nEND\n");
  const TMibTree tree = LoadMibFolders({folder});
  EXPECT_THAT(Lines(tree), ElementsAre(PathText(folder / "b") + ":2: cycle of imports: A -> B -> A",
                                       PathText(folder / "c") + ":2: IMPORTS from A, which failed to load"));
  EXPECT_EQ(tree.NameOf(Oid("1.5")), "c");
  for (const TMibModuleInfo& module : tree.Modules()) EXPECT_NE(module.Name, "A");
}

TEST_F(MibFolderTest, RefusesAChainOfImportsDeeperThanTheLimit) {
  const std::filesystem::path folder = Folder("mibs");
  // Builds a chain in which M0 imports from M1 and so on to M5, each node lying under the next
  // module's node. M5 ends the chain: it has no imports and hangs its node on iso.
  for (int i = 0; i < 6; ++i) {
    const std::string name = "M" + std::to_string(i);
    const std::string imports =
        i < 5 ? "IMPORTS n" + std::to_string(i + 1) + " FROM M" + std::to_string(i + 1) + ";\n" : "";
    const std::string base = i < 5 ? "n" + std::to_string(i + 1) : "iso";
    Write(folder / name, name + " DEFINITIONS ::= BEGIN\n" + imports + "n" + std::to_string(i) +
                             " OBJECT IDENTIFIER ::= { " + base + " 1 }\nEND\n");
  }
  TMibLimits limits;
  limits.MaxImportDepth = 4;
  const TMibTree tree = LoadMibFolders({folder}, limits);
  // Stops the test before the first element of an empty list is read. Just the first message is
  // compared; the test leaves open what follows it.
  ASSERT_FALSE(tree.Messages().empty());
  EXPECT_EQ(tree.Messages()[0].Format(), PathText(folder / "M3") + ":2: imports nested deeper than 4 modules");
}

TEST_F(MibFolderTest, ListsModulesAndMessagesForTheCommandLine) {
  const std::filesystem::path folder = Folder("mibs");
  Write(folder / "notes.txt", "Read me.\n");
  Write(folder / "ok.mib", "OK-MIB DEFINITIONS ::= BEGIN\nEND\n");
  // The folder "absent" is never created, so the load has to report it and still list what the
  // other folder holds.
  const TMibTree tree = LoadMibFolders({folder, FRoot.Path() / "absent"});
  const std::vector<std::string> lines = tree.ListLines();
  // A module without a single definition is still listed, with the file it came from.
  EXPECT_THAT(lines, testing::Contains("OK-MIB  " + PathText(folder / "ok.mib")));
  EXPECT_THAT(lines, testing::Contains("SNMPv2-SMI  (built in)"));
  EXPECT_THAT(lines, testing::Contains(PathText(folder / "notes.txt") +
                                       ": no MIB module in this file (no \"NAME DEFINITIONS ::= BEGIN\")"));
  // What follows the colon is left out of the comparison, so the reason given for the failure may
  // vary. Being last, the line also shows that messages come after modules.
  EXPECT_THAT(lines.back(), HasSubstr(PathText(FRoot.Path() / "absent") + ": warning: folder not read: "));
  // Modules by name, then the messages.
  EXPECT_EQ(lines.front(), "HCNUM-TC  (built in)");
}

}  // namespace
