/*
 * Feeds small MIB texts to ParseMibText and checks both halves of the result: the modules it read
 * and the messages it raised. The tests for sound input expect no messages and then look into the
 * imports, types, macros and definitions. The fault tests compare the exact message text, file
 * name and line number included, so a change of wording or of line counting breaks them. Each test
 * parses its own text and shares no state with the others. Line numbers count from the first
 * character of the text, so adding or removing a line inside a literal shifts the expected
 * numbers.
 */
#include "mib/mibparser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Turns the messages into plain strings in the order they were raised, so that ElementsAre
// compares whole lines and a failing IsEmpty prints what the parser said.
std::vector<std::string> Lines(const TMibParseResult& result) {
  std::vector<std::string> lines;
  for (const TMibMessage& message : result.Messages) lines.push_back(message.Format());
  return lines;
}

// Searches in order and returns the first definition of that name, or nullptr. The pointer leads
// into the module's own vector, so it holds just as long as the TMibParseResult the module belongs
// to. Tests that read several fields assert it first, since a null pointer would crash the run
// instead of failing one test.
const TMibParsedDefinition* Definition(const TMibParsedModule& module, std::string_view name) {
  for (const TMibParsedDefinition& definition : module.Definitions)
    if (definition.Name == name) return &definition;
  return nullptr;
}

// An SMIv2 module with what the parser keeps and what it skips, in the forms RFC MIBs write.
constexpr std::string_view SmiV2Module = R"(
EXAMPLE-MIB DEFINITIONS ::= BEGIN
IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE, Integer32, enterprises FROM SNMPv2-SMI
    TEXTUAL-CONVENTION, DisplayString, RowStatus FROM SNMPv2-TC
    MODULE-COMPLIANCE, OBJECT-GROUP FROM SNMPv2-CONF;

exampleMIB MODULE-IDENTITY
    LAST-UPDATED "202601010000Z"
    ORGANIZATION "Example"
    CONTACT-INFO "nobody"
    DESCRIPTION  "A ""quoted"" word -- not a comment
                  and a second line."
    REVISION     "202601010000Z"
    DESCRIPTION  "First."
    ::= { enterprises 99999 }

Celsius ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "d-1"
    STATUS       current
    DESCRIPTION  "Tenths of a degree."
    SYNTAX       Integer32 (-1000..1000)

ExEntry ::= SEQUENCE { exIndex Integer32, exState INTEGER, exTemp Celsius }

exTable OBJECT-TYPE
    SYNTAX      SEQUENCE OF ExEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "Rows."
    ::= { exampleMIB 1 }

exEntry OBJECT-TYPE
    SYNTAX      ExEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "A row."
    INDEX       { exIndex, IMPLIED exName }
    ::= { exTable 1 }

exState OBJECT-TYPE
    SYNTAX      INTEGER { up(1), down(2), broken(-1) }
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "State."
    DEFVAL      { up }
    ::= { exEntry 2 }

exTemp OBJECT-TYPE
    SYNTAX      Celsius
    UNITS       "degrees"
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Temperature."
    ::= { exEntry 3 }

exFlags OBJECT-TYPE
    SYNTAX      BITS { a(0), b(1) }
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Flags."
    DEFVAL      { { a, b } }
    ::= { exEntry 4 }

exAddress OBJECT-TYPE
    SYNTAX      OCTET STRING (SIZE (0 | 4 | 16))
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Octets."
    DEFVAL      { 'c0a80001'H }
    ::= { exEntry 5 }

exAlarm NOTIFICATION-TYPE
    OBJECTS     { exState, exTemp }
    STATUS      current
    DESCRIPTION "An alarm."
    ::= { exampleMIB 0 1 }

exCompliance MODULE-COMPLIANCE
    STATUS      current
    DESCRIPTION "Compliance."
    MODULE
        MANDATORY-GROUPS { exGroup }
        OBJECT exState SYNTAX INTEGER { up(1) } MIN-ACCESS read-only DESCRIPTION "Only up."
    ::= { exampleMIB 2 }

exGroup OBJECT-GROUP OBJECTS { exState, exTemp } STATUS current DESCRIPTION "Group." ::= { exampleMIB 3 }

exRoot OBJECT IDENTIFIER ::= { iso org(3) dod(6) 1 4 1 99999 9 }
exDefault INTEGER ::= 7
END
)";

// Goes through the module in the order it is written and checks one property for each form of
// clause.
TEST(MibParser, ReadsWhatAnSmiV2ModuleDefines) {
  const TMibParseResult result = ParseMibText("ex.mib", SmiV2Module, {});
  // No message may come from clauses that are read past. The doubled quotes and the -- in the
  // first DESCRIPTION belong to the string, which goes on to the next line; taking them for its
  // end or for a comment would derail everything after it.
  EXPECT_THAT(Lines(result), IsEmpty());
  ASSERT_EQ(result.Modules.size(), 1u);
  const TMibParsedModule& module = result.Modules[0];
  EXPECT_EQ(module.Name, "EXAMPLE-MIB");
  EXPECT_EQ(module.Line, 2u);
  // One entry for each FROM, holding the names listed before it.
  ASSERT_EQ(module.Imports.size(), 3u);
  EXPECT_EQ(module.Imports[1].Module, "SNMPv2-TC");
  EXPECT_THAT(module.Imports[1].Names, ElementsAre("TEXTUAL-CONVENTION", "DisplayString", "RowStatus"));

  // Both forms of type assignment land in Types rather than in Definitions: the textual convention
  // and the plain SEQUENCE.
  ASSERT_EQ(module.Types.size(), 2u);
  EXPECT_EQ(module.Types[0].Name, "Celsius");
  EXPECT_TRUE(module.Types[0].IsTextualConvention);
  EXPECT_EQ(module.Types[0].DisplayHint, "d-1");
  // The name is kept without the range that follows it, so (-1000..1000) does not become part of
  // it.
  EXPECT_EQ(module.Types[0].Syntax.Name, "Integer32");
  EXPECT_EQ(module.Types[1].Syntax.Base, TMibBaseType::Sequence);

  const TMibParsedDefinition* identity = Definition(module, "exampleMIB");
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->Kind, TMibKind::ModuleIdentity);
  // An OID value is kept as written, a leading name and the numbers after it; the name is not
  // resolved to its own arcs here. { enterprises 99999 } gives the base enterprises and the one
  // arc 99999.
  EXPECT_EQ(identity->Oid.Base, "enterprises");
  EXPECT_THAT(identity->Oid.Arcs, ElementsAre(99999u));

  const TMibParsedDefinition* entry = Definition(module, "exEntry");
  ASSERT_TRUE(entry);
  // IMPLIED is a keyword and not an index name, so it is dropped. Neither exIndex nor exName has
  // an OBJECT-TYPE in this module, and still no message is raised: the parser does not check that
  // names it meets are defined.
  EXPECT_THAT(entry->Index, ElementsAre("exIndex", "exName"));
  EXPECT_EQ(entry->Syntax.Name, "ExEntry");

  const TMibParsedDefinition* state = Definition(module, "exState");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->Kind, TMibKind::ObjectType);
  EXPECT_EQ(state->Syntax.Base, TMibBaseType::Integer);
  // Enumeration values are signed, hence broken(-1). The DEFVAL { up } later in the same
  // definition must not add a second entry.
  EXPECT_THAT(state->Syntax.Named,
              ElementsAre(TMibNamedNumber{"up", 1}, TMibNamedNumber{"down", 2}, TMibNamedNumber{"broken", -1}));

  const TMibParsedDefinition* temp = Definition(module, "exTemp");
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->Units, "degrees");
  // The syntax keeps the name of the textual convention and does not follow it to Integer32.
  EXPECT_EQ(temp->Syntax.Name, "Celsius");
  // This is the line where the definition's name stands. It also proves that line breaks inside
  // quoted strings are counted, as a two-line DESCRIPTION comes before it.
  EXPECT_EQ(temp->Line, 49u);

  const TMibParsedDefinition* flags = Definition(module, "exFlags");
  ASSERT_TRUE(flags);
  EXPECT_EQ(flags->Syntax.Base, TMibBaseType::Bits);
  // The labels come from the braces after BITS. The nested braces of DEFVAL { { a, b } } have to
  // be passed as a balanced group, or the inner close would be taken for the end of the clause.
  EXPECT_THAT(flags->Syntax.Named, ElementsAre(TMibNamedNumber{"a", 0}, TMibNamedNumber{"b", 1}));
  // The type is two words followed by a SIZE with alternatives, and its DEFVAL is a quoted hex
  // string; none of this may keep the base type from being recognised.
  EXPECT_EQ(Definition(module, "exAddress")->Syntax.Base, TMibBaseType::OctetString);

  const TMibParsedDefinition* alarm = Definition(module, "exAlarm");
  ASSERT_TRUE(alarm);
  EXPECT_EQ(alarm->Kind, TMibKind::Notification);
  EXPECT_THAT(alarm->Objects, ElementsAre("exState", "exTemp"));
  // Several numbers may follow the base: { exampleMIB 0 1 } yields both arcs, the zero included.
  EXPECT_THAT(alarm->Oid.Arcs, ElementsAre(0u, 1u));

  // The body of this one contains OBJECT, SYNTAX and braces of its own. They belong to the
  // compliance statement and must not start new definitions before its ::= is reached.
  EXPECT_EQ(Definition(module, "exCompliance")->Kind, TMibKind::ModuleCompliance);
  EXPECT_EQ(Definition(module, "exGroup")->Kind, TMibKind::ObjectGroup);
  const TMibParsedDefinition* root = Definition(module, "exRoot");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Oid.Base, "iso");
  // The first name becomes the base, while a later name has to carry its number: org(3) adds 3 and
  // dod(6) adds 6, then the bare numbers follow.
  EXPECT_THAT(root->Oid.Arcs, ElementsAre(3u, 6u, 1u, 4u, 1u, 99999u, 9u));
  // A value of another type is read past, not kept.
  EXPECT_FALSE(Definition(module, "exDefault"));
}

// Covers what differs in SMIv1: ACCESS in place of MAX-ACCESS, a macro defined in the module
// itself, a tagged base type and TRAP-TYPE, whose value is a number and not an OID.
TEST(MibParser, ReadsSmiV1TrapsAndTheTypesTheSmiDefines) {
  const TMibParseResult result = ParseMibText("v1.txt", R"(
OLD-MIB DEFINITIONS ::= BEGIN
IMPORTS enterprises, Counter FROM RFC1155-SMI
        OBJECT-TYPE FROM RFC-1212
        TRAP-TYPE FROM RFC-1215
OBJECT-TYPE MACRO ::=
BEGIN
    TYPE NOTATION ::= "SYNTAX" type (TYPE ObjectSyntax) "ACCESS" Access
    VALUE NOTATION ::= value (VALUE ObjectName)
    Access ::= "read-only" | "read-write"
END
Counter ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)
acme OBJECT IDENTIFIER ::= { enterprises 4242 }
acmeCount OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { acme 1 }
acmeDown TRAP-TYPE
    ENTERPRISE acme
    VARIABLES { acmeCount }
    DESCRIPTION "Down."
    ::= 7
END
)",
                                              {});
  EXPECT_THAT(Lines(result), IsEmpty());
  ASSERT_EQ(result.Modules.size(), 1u);
  const TMibParsedModule& module = result.Modules[0];
  // The semicolon after IMPORTS is missing, as in many vendor modules: the macro follows.
  ASSERT_EQ(module.Imports.size(), 3u);
  // Just the macro's name is kept. Its body has its own BEGIN and END, so that END must not close
  // the module, and its inner ::= lines must not be read as types, which the count of one type
  // below confirms.
  EXPECT_THAT(module.Macros, ElementsAre("OBJECT-TYPE"));
  ASSERT_EQ(module.Types.size(), 1u);
  // Counter gets its own base type here, although the text spells it as a tagged INTEGER with a
  // range.
  EXPECT_EQ(module.Types[0].Syntax.Base, TMibBaseType::Counter32);
  const TMibParsedDefinition* trap = Definition(module, "acmeDown");
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->Kind, TMibKind::Trap);
  EXPECT_EQ(trap->Oid.Base, "acme");
  // A trap has no OID of its own, so one is built from the enterprise, a zero and the trap number:
  // ENTERPRISE acme with ::= 7 becomes { acme 0 7 }. This is the usual SNMPv2 form of an SMIv1
  // trap.
  EXPECT_THAT(trap->Oid.Arcs, ElementsAre(0u, 7u));
  // VARIABLES of a trap fill the same field as OBJECTS of a notification.
  EXPECT_THAT(trap->Objects, ElementsAre("acmeCount"));
}

TEST(MibParser, FindsEveryModuleOfAFileWhateverTextSurroundsThem) {
  // As modules cut from RFC text: prose, page breaks and a mention of DEFINITIONS around them.
  const TMibParseResult result = ParseMibText("rfc.txt", R"(
Network Working Group                                      Request for Comments: 9999
The module below DEFINITIONS of the objects; it isn't "quoted right.
-- FAKE-MIB DEFINITIONS ::= BEGIN (a comment)

A-MIB DEFINITIONS ::= BEGIN
a OBJECT IDENTIFIER ::= { iso 9 }
END

Smith                        Standards Track                      [Page 3]
RFC 9999                       Example                          June 2026

B-MIB
    DEFINITIONS IMPLICIT TAGS ::= BEGIN
b OBJECT IDENTIFIER ::= { a 1 }
END
)",
                                              {});
  // Text outside the modules is not held to MIB syntax: the lone quote and the apostrophe in the
  // prose must neither open a string that swallows A-MIB nor raise a message.
  EXPECT_THAT(Lines(result), IsEmpty());
  // A header needs the name, DEFINITIONS, ::= and BEGIN together. The sentence with DEFINITIONS in
  // it lacks the rest, and the FAKE-MIB header is inside a comment.
  ASSERT_EQ(result.Modules.size(), 2u);
  EXPECT_EQ(result.Modules[0].Name, "A-MIB");
  EXPECT_EQ(result.Modules[0].Line, 6u);
  EXPECT_EQ(result.Modules[1].Name, "B-MIB");
  // The module's line is that of its name, even though DEFINITIONS stands on the next line, and it
  // counts from the start of the file rather than of the module.
  EXPECT_EQ(result.Modules[1].Line, 13u);
  EXPECT_EQ(result.Modules[1].Definitions[0].Line, 15u);
}

// One faulty module body and the single message it must cause. Body is a std::string because one
// case is put together at run time.
struct TFaultCase {
  const char* Name;
  std::string Body;  // between "BAD-MIB DEFINITIONS ::= BEGIN" (line 1) and "END"
  const char* Line;  // the message
};

// The case as its test names it, rather than its octets.
void PrintTo(const TFaultCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MibParserFaultTest : public testing::TestWithParam<TFaultCase> {};

// A module with a fault is left out with one line; the module after it is still read.
TEST_P(MibParserFaultTest, LeavesTheModuleOutWithOneLine) {
  TMibLimits limits;
  // Set low so that the two nesting cases can pass the limit with nine levels and stay readable.
  limits.MaxNesting = 8;
  const std::string text = "BAD-MIB DEFINITIONS ::= BEGIN\n" + GetParam().Body + "\nEND\n" +
                           "GOOD-MIB DEFINITIONS ::= BEGIN\ng OBJECT IDENTIFIER ::= { iso 1 }\nEND\n";
  const TMibParseResult result = ParseMibText("bad.mib", text, limits);
  EXPECT_THAT(Lines(result), ElementsAre(GetParam().Line)) << GetParam().Name;
  // Stops here if nothing was read, as back() on an empty vector is undefined.
  ASSERT_FALSE(result.Modules.empty());
  EXPECT_EQ(result.Modules.back().Name, "GOOD-MIB");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MibParserFaultTest,
    testing::Values(
        TFaultCase{"::= forgotten", "a OBJECT-TYPE SYNTAX INTEGER STATUS current\nb OBJECT-TYPE ::= { a 1 }",
                   "bad.mib:3: expected ::= in the definition of a before 'OBJECT-TYPE'"},
        TFaultCase{"arc beyond 32 bits", "a OBJECT IDENTIFIER ::= { iso 4294967296 }",
                   "bad.mib:2: number '4294967296' out of range"},
        TFaultCase{"negative arc", "a OBJECT IDENTIFIER ::= { iso -1 }", "bad.mib:2: number '-1' out of range"},
        TFaultCase{"enumeration beyond 64 bits", "T ::= INTEGER { a(99999999999999999999) }",
                   "bad.mib:2: number '99999999999999999999' out of range"},
        TFaultCase{"trap number beyond 31 bits", "t TRAP-TYPE ENTERPRISE e ::= 2147483648",
                   "bad.mib:2: number '2147483648' out of range"},
        TFaultCase{"trap without enterprise", "t TRAP-TYPE DESCRIPTION \"x\" ::= 1",
                   "bad.mib:2: TRAP-TYPE t has no ENTERPRISE"},
        TFaultCase{"empty OID value", "a OBJECT IDENTIFIER ::= { }", "bad.mib:2: empty OID value"},
        TFaultCase{"name inside an OID value", "a OBJECT IDENTIFIER ::= { iso b 1 }",
                   "bad.mib:2: unexpected 'b' in an OID value"},
        TFaultCase{"OID value over 128 arcs",
                   "a OBJECT IDENTIFIER ::= { iso" +
                       [] {
                         std::string arcs;
                         // 129 numbers are one more than the limit of 128, even without counting
                         // iso.
                         for (int i = 0; i < 129; ++i) arcs += " 1";
                         return arcs;
                       }() +
                       " }",
                   "bad.mib:2: OID value longer than 128 arcs"},
        TFaultCase{"nesting over the limit", "a OBJECT-TYPE DEFVAL {{{{{{{{{ }}}}}}}}} ::= { iso 1 }",
                   "bad.mib:2: nested deeper than 8 levels"},
        TFaultCase{"types nested over the limit",
                   "T ::= SEQUENCE OF SEQUENCE OF SEQUENCE OF SEQUENCE OF SEQUENCE OF SEQUENCE OF SEQUENCE OF "
                   "SEQUENCE OF SEQUENCE OF X",
                   "bad.mib:2: types nested deeper than 8"},
        TFaultCase{"unbalanced close", "a OBJECT-TYPE SYNTAX INTEGER ) ::= { iso 1 }",
                   "bad.mib:2: ')' without its opening"},
        TFaultCase{"mismatched close", "a OBJECT-TYPE DEFVAL { ( } ::= { iso 1 }",
                   "bad.mib:2: '}' where ')' was expected"},
        TFaultCase{"binary octet", std::string("a OBJECT IDENTIFIER ::= { iso\x01 1 }"),
                   "bad.mib:2: unexpected octet 0x01"},
        TFaultCase{"string that never ends", "a OBJECT-TYPE DESCRIPTION \"no end ::= { iso 1 }",
                   "bad.mib:2: string never ends"},
        TFaultCase{"TEXTUAL-CONVENTION without SYNTAX", "T ::= TEXTUAL-CONVENTION STATUS current\nEND2 ::= INTEGER",
                   "bad.mib:3: TEXTUAL-CONVENTION T has no SYNTAX"},
        TFaultCase{"imported names without FROM", "IMPORTS a, b;", "bad.mib:2: imported names without FROM"},
        TFaultCase{"a number where a definition starts", "42", "bad.mib:2: expected a definition, found '42'"}));

TEST(MibParser, TellsAModuleCutShortAndAFileWithoutModules) {
  EXPECT_THAT(Lines(ParseMibText("cut.mib", "A DEFINITIONS ::= BEGIN\na OBJECT IDENTIFIER ::= { iso 1 }\n", {})),
              ElementsAre("cut.mib:3: module A has no END"));
  // A file with no module at all gets a message without a line number, as there is no place in it
  // to point to.
  EXPECT_THAT(Lines(ParseMibText("notes.txt", "Just notes, no module.\n", {})),
              ElementsAre("notes.txt: no MIB module in this file (no \"NAME DEFINITIONS ::= BEGIN\")"));
  // The length is given because the literal contains zero octets, which would otherwise end the
  // string. The first octet is a literal of its own, since a hex escape takes in every hex digit
  // after it and would swallow the E.
  EXPECT_THAT(Lines(ParseMibText("blob.bin",
                                 std::string("\x7f"
                                             "ELF\x02\x01\x01\0\0\0",
                                             10),
                                 {})),
              ElementsAre("blob.bin: no MIB module in this file (no \"NAME DEFINITIONS ::= BEGIN\")"));
}

TEST(MibParser, StopsAtTheModuleLimit) {
  TMibLimits limits;
  // Two of the four modules below fit.
  limits.MaxModules = 2;
  std::string text;
  for (int i = 0; i < 4; ++i) text += "M" + std::to_string(i) + " DEFINITIONS ::= BEGIN\nEND\n";
  const TMibParseResult result = ParseMibText("many.mib", text, limits);
  EXPECT_EQ(result.Modules.size(), 2u);
  EXPECT_THAT(Lines(result), ElementsAre("many.mib:5: too many modules; the rest is not read"));
}

}  // namespace
