/*
 * Checks how raw SNMP values become text, from the single steps up to the whole. The first tables
 * apply display hints to octets and to integers, then come DateAndTime and BER-encoded OIDs, and
 * the last table runs ShowMibValue, which has to choose a form from the value's tag, its syntax
 * and its units. In the step tests std::nullopt means that the input was refused; ShowMibValue
 * returns text in every case here, so its table shows what it falls back to. Octets that contain
 * zeros are written with a length or with an s or sv suffix, because a plain literal would end at
 * the first zero.
 */
#include "mib/mibvalue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace std::literals;
using testing::ElementsAre;
using testing::Optional;

// Text tells two outcomes apart: an empty string is a valid display of nothing, std::nullopt a
// hint that cannot be used. So "1x" with no octets gives "", while "1q" gives std::nullopt.
struct THintCase {
  const char* Hint;
  std::string Octets;
  std::optional<std::string> Text;
};

// The case as its test names it, rather than its octets.
void PrintTo(const THintCase& Case, std::ostream* Out) { *Out << '"' << Case.Hint << '"'; }

class OctetHintTest : public testing::TestWithParam<THintCase> {};

// A worked case is "*1x:/" on 02 aa bb 01 cc. The count 2 takes aa and bb, joined by the colon,
// and the slash stands in place of the colon after bb. The hint then starts again with the count 1
// and takes cc, and the slash due after it is dropped because no octets are left, which gives
// "aa:bb/cc". With "2d-1d-1d," the octets 07 ea make one big-endian number, 7 * 256 + 234 = 2026.
TEST_P(OctetHintTest, ShowsTheOctets) {
  EXPECT_EQ(ApplyOctetHint(GetParam().Hint, GetParam().Octets), GetParam().Text) << GetParam().Hint;
}

// RFC 2579 3.1: repeat indicator, length, format, separator and terminator; the last part used
// again for what is left; a separator or terminator never ends the display.
INSTANTIATE_TEST_SUITE_P(
    Rfc2579, OctetHintTest,
    testing::Values(THintCase{"1x:", std::string("\x00\x1a\x2b\x3c\x4d\x5e", 6), "00:1a:2b:3c:4d:5e"},
                    THintCase{"255a", "Front office", "Front office"}, THintCase{"255t", "caf\xc3\xa9", "caf\xc3\xa9"},
                    THintCase{"1d.1d.1d.1d", "\xc0\xa8\x00\x01"s, "192.168.0.1"},
                    // Octets beyond the last part's take: the last part again.
                    THintCase{"1d.", "\x0a\x00\x00\x01\x05"s, "10.0.0.1.5"},
                    THintCase{"2x:", "\xfe\x80\x00\x00\x00\x01"s, "fe80:0000:0001"},
                    // Fewer octets than the parts want: the rest of the parts is not used.
                    THintCase{"1d.1d.1d.1d", "\x0a\x01", "10.1"},
                    THintCase{"4d", std::string("\x00\x00\x01\x00", 4), "256"}, THintCase{"1o", "\x08", "10"},
                    THintCase{"2d-1d-1d,1d:1d:1d.1d,1a1d:1d", std::string("\x07\xea\x0c\x12\x02\x0f\x30\x03", 8),
                              "2026-12-18,2:15:48.3"},
                    THintCase{"2d-1d-1d,1d:1d:1d.1d,1a1d:1d",
                              std::string("\x07\xea\x0c\x12\x02\x0f\x30\x03+\x01\x00", 11),
                              "2026-12-18,2:15:48.3,+1:0"},
                    // "*": the first octet counts the repetitions; the terminator ends them.
                    THintCase{"*1x:/", "\x02\xaa\xbb\x01\xcc", "aa:bb/cc"},
                    THintCase{"*1d./1a", "\x03\x01\x02\x03z", "1.2.3/z"}, THintCase{"*1x:", std::string("\x00", 1), ""},
                    // A number longer than 64 bits is shown in hex rather than cut.
                    THintCase{"9d", "\x01\x02\x03\x04\x05\x06\x07\x08\x09", "010203040506070809"},
                    // A zero length takes nothing and must not go round for ever.
                    THintCase{"0a", "abc", ""}, THintCase{"1x", "", ""}, THintCase{"", "a", std::nullopt},
                    THintCase{"x", "a", std::nullopt}, THintCase{"1q", "a", std::nullopt},
                    THintCase{"*", "a", std::nullopt}, THintCase{"12", "a", std::nullopt},
                    THintCase{"9999999a", "a", std::nullopt}));

// Here too std::nullopt stands for a hint that is refused, not for a number that cannot be shown.
struct TIntegerHintCase {
  const char* Hint;
  int64_t Number;
  std::optional<std::string> Text;
};

// Prints the number as well, since several cases share the same hint.
void PrintTo(const TIntegerHintCase& Case, std::ostream* Out) { *Out << '"' << Case.Hint << "\" " << Case.Number; }

class IntegerHintTest : public testing::TestWithParam<TIntegerHintCase> {};

// The sign is kept apart from the digits. With "d-2" the number -5 is padded to 005 before the
// point goes in, giving "-0.05"; in hex, -255 is "-ff" and not its two's complement.
TEST_P(IntegerHintTest, ShowsTheNumber) {
  EXPECT_EQ(ApplyIntegerHint(GetParam().Hint, GetParam().Number), GetParam().Text) << GetParam().Hint;
}

// INT64_MIN is here because its magnitude, 2^63, does not fit into int64_t, so plain negation
// would overflow. "d-0" asks for no decimals and shows no point. A count of decimals is accepted
// after d but not after x, and "d-" without digits is refused.
INSTANTIATE_TEST_SUITE_P(
    Rfc2579, IntegerHintTest,
    testing::Values(TIntegerHintCase{"d-2", 1234, "12.34"}, TIntegerHintCase{"d-2", 5, "0.05"},
                    TIntegerHintCase{"d-2", -5, "-0.05"}, TIntegerHintCase{"d-2", -1234, "-12.34"},
                    TIntegerHintCase{"d-1", 0, "0.0"}, TIntegerHintCase{"d-0", 3, "3"}, TIntegerHintCase{"d", -7, "-7"},
                    TIntegerHintCase{"x", 255, "ff"}, TIntegerHintCase{"x", -255, "-ff"},
                    TIntegerHintCase{"o", 8, "10"}, TIntegerHintCase{"b", 5, "101"},
                    TIntegerHintCase{"x", INT64_MIN, "-8000000000000000"},
                    TIntegerHintCase{"d-3", INT64_MIN, "-9223372036854775.808"}, TIntegerHintCase{"", 1, std::nullopt},
                    TIntegerHintCase{"q", 1, std::nullopt}, TIntegerHintCase{"d-", 1, std::nullopt},
                    TIntegerHintCase{"d-x", 1, std::nullopt}, TIntegerHintCase{"x-2", 1, std::nullopt}));

TEST(DateAndTime, ShowsIso8601WithAndWithoutTheOffset) {
  // Eight octets carry no offset, and none is shown. Unlike the display hint, which gives
  // 2:15:48.3 for the same octets, this form pads each field to two digits.
  EXPECT_THAT(DateAndTimeText(std::string("\x07\xea\x0c\x12\x02\x0f\x30\x03", 8)),
              Optional(std::string("2026-12-18T02:15:48.3")));
  // The three further octets are the sign as a character, then hours and minutes.
  EXPECT_THAT(DateAndTimeText(std::string("\x07\xea\x0c\x12\x02\x0f\x30\x03+\x01\x00", 11)),
              Optional(std::string("2026-12-18T02:15:48.3+01:00")));
  // The year is padded to four digits, and 05 1e after the minus sign reads as -05:30.
  EXPECT_THAT(DateAndTimeText(std::string("\x00\x05\x01\x01\x00\x00\x00\x00-\x05\x1e", 11)),
              Optional(std::string("0005-01-01T00:00:00.0-05:30")));
  // Not a date and time: a month 13, a sign that is neither, a length of 7.
  EXPECT_EQ(DateAndTimeText(std::string("\x07\xea\x0d\x12\x02\x0f\x30\x03", 8)), std::nullopt);
  EXPECT_EQ(DateAndTimeText(std::string("\x07\xea\x0c\x12\x02\x0f\x30\x03*\x01\x00", 11)), std::nullopt);
  EXPECT_EQ(DateAndTimeText(std::string("\x07\xea\x0c\x12\x02\x0f\x30", 7)), std::nullopt);
}

TEST(BerOid, DecodesArcsAndRefusesWhatIsNotWellFormed) {
  // The first octet holds two arcs: 2b is 43 = 1 * 40 + 3. Later arcs use seven bits of each
  // octet, with the high bit set on all but the last: c4 47 is 68 * 128 + 71 = 8775.
  EXPECT_THAT(DecodeBerOid("\x2b\x06\x01\x04\x01\xc4\x47"), Optional(ElementsAre(1u, 3u, 6u, 1u, 4u, 1u, 8775u)));
  // The largest arc that fits 32 bits; the 2^32 case further down is the first one refused.
  EXPECT_THAT(DecodeBerOid("\x2b\x8f\xff\xff\xff\x7f"), Optional(ElementsAre(1u, 3u, 4294967295u)));
  // Below the root 2 the second arc may exceed 39, so the leading pair can itself take several
  // octets: 88 37 is 8 * 128 + 55 = 1079, less 80 gives 999.
  EXPECT_THAT(DecodeBerOid("\x88\x37"), Optional(ElementsAre(2u, 999u)));
  // A single zero octet is a valid OID, while no octets at all are refused.
  EXPECT_THAT(DecodeBerOid(std::string("\x00", 1)), Optional(ElementsAre(0u, 0u)));
  EXPECT_EQ(DecodeBerOid(""), std::nullopt);
  EXPECT_EQ(DecodeBerOid("\x2b\x86"), std::nullopt);                    // cut inside an arc
  EXPECT_EQ(DecodeBerOid("\x2b\x80\x01"), std::nullopt);                // padded arc
  EXPECT_EQ(DecodeBerOid("\x2b\x90\x80\x80\x80\x00"sv), std::nullopt);  // 2^32
  // The first octet yields two arcs, so 129 octets stand for 130 arcs.
  EXPECT_EQ(DecodeBerOid(std::string(129, '\x01')), std::nullopt);      // over 128 arcs
}

// Builds a syntax with just the fields a case cares about. The arguments go by position, so a case
// that wants a hint but no names passes {} for the names.
TMibSyntax Syntax(TMibBaseType base, std::vector<TMibNamedNumber> named = {}, std::string hint = {},
                  std::string typeName = {}) {
  TMibSyntax syntax;
  syntax.Base = base;
  syntax.Named = std::move(named);
  syntax.DisplayHint = std::move(hint);
  syntax.TypeName = std::move(typeName);
  return syntax;
}

// One value with what is known about it, and the text expected.
struct TShowCase {
  const char* Name;
  TMibValue Value;
  // Empty when nothing is known about the object; the test then passes a null pointer.
  std::optional<TMibSyntax> Syntax;
  const char* Units;
  const char* Text;
};

void PrintTo(const TShowCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ShowValueTest : public testing::TestWithParam<TShowCase> {};

TEST_P(ShowValueTest, ShowsTheValueAsItsSyntaxSays) {
  const TShowCase& c = GetParam();
  // The pointer leads into the test parameter, which outlives the call.
  EXPECT_EQ(ShowMibValue(c.Value, c.Syntax ? &*c.Syntax : nullptr, c.Units), c.Text) << c.Name;
}

// Has no label for 9, so that value is shown as the bare number, while 2 becomes "down(2)".
const std::vector<TMibNamedNumber> OperStatus{{"up", 1}, {"down", 2}, {"testing", 3}};
// For BITS the number is a position, and bit 0 is the highest bit of the first octet. The octet 05
// is 00000101, which sets bits 5 and 7 and gives "live(5) src(7)"; over two octets, 80 01 sets
// bits 0 and 15.
const std::vector<TMibNamedNumber> Connected{{"ftp", 4}, {"live", 5}, {"dst", 6}, {"src", 7}};

// Units follow a number after its hint is applied: 215 with "d-1" gives 21.5 and then the units.
// They are not added to an OID or to NULL. The DateAndTime form depends on the type name, and
// three octets, too few for it, fall back to the hint and give "2026-12". Octets without a usable
// hint are shown as text if they read as text, where a tab is allowed, and otherwise as uppercase
// hex with colons; an IpAddress that has not four octets ends up as hex too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowValueTest,
    testing::Values(
        TShowCase{"enumeration", TMibValue::OfInteger(2), Syntax(TMibBaseType::Integer, OperStatus), "", "down(2)"},
        TShowCase{"unknown label", TMibValue::OfInteger(9), Syntax(TMibBaseType::Integer, OperStatus), "", "9"},
        TShowCase{"units", TMibValue::OfInteger(41), Syntax(TMibBaseType::Integer), "degrees", "41 degrees"},
        TShowCase{"units after a hint", TMibValue::OfInteger(215), Syntax(TMibBaseType::Integer, {}, "d-1"),
                  "degrees Celsius", "21.5 degrees Celsius"},
        TShowCase{"hint on a gauge", TMibValue::OfUnsigned(MibTag::Gauge32, 255),
                  Syntax(TMibBaseType::Unsigned32, {}, "x"), "", "ff"},
        TShowCase{"Counter64 past 63 bits", TMibValue::OfUnsigned(MibTag::Counter64, UINT64_MAX),
                  Syntax(TMibBaseType::Counter64), "", "18446744073709551615"},
        TShowCase{"TimeTicks without syntax", TMibValue::OfUnsigned(MibTag::TimeTicks, 4294967295u), std::nullopt, "",
                  "4294967295"},
        TShowCase{"named bits", TMibValue::OfOctets(MibTag::OctetString, "\x05"), Syntax(TMibBaseType::Bits, Connected),
                  "", "live(5) src(7)"},
        TShowCase{"bits without names, over two octets", TMibValue::OfOctets(MibTag::OctetString, "\x80\x01"),
                  Syntax(TMibBaseType::Bits), "", "0 15"},
        TShowCase{"no bit set", TMibValue::OfOctets(MibTag::OctetString, std::string_view("\0", 1)),
                  Syntax(TMibBaseType::Bits, Connected), "", ""},
        TShowCase{"MAC address", TMibValue::OfOctets(MibTag::OctetString, "\x00\x1a\x2b"sv),
                  Syntax(TMibBaseType::OctetString, {}, "1x:"), "", "00:1a:2b"},
        TShowCase{"DateAndTime as ISO 8601",
                  TMibValue::OfOctets(MibTag::OctetString, "\x07\xea\x0c\x12\x02\x0f\x30\x03+\x01\x00"sv),
                  Syntax(TMibBaseType::OctetString, {}, "2d-1d-1d,1d:1d:1d.1d,1a1d:1d", "DateAndTime"), "",
                  "2026-12-18T02:15:48.3+01:00"},
        TShowCase{"DateAndTime that is none: its hint", TMibValue::OfOctets(MibTag::OctetString, "\x07\xea\x0c"),
                  Syntax(TMibBaseType::OctetString, {}, "2d-1d-1d,1d:1d:1d.1d,1a1d:1d", "DateAndTime"), "", "2026-12"},
        TShowCase{"text without syntax", TMibValue::OfOctets(MibTag::OctetString, "Front\toffice"), std::nullopt, "",
                  "Front\toffice"},
        TShowCase{"binary without syntax", TMibValue::OfOctets(MibTag::OctetString, std::string_view("a\0\xff", 3)),
                  std::nullopt, "", "61:00:FF"},
        TShowCase{"malformed hint: as without", TMibValue::OfOctets(MibTag::OctetString, "ab"),
                  Syntax(TMibBaseType::OctetString, {}, "1q"), "", "ab"},
        // A syntax that does not fit the value's tag is not applied.
        TShowCase{"enumeration given octets", TMibValue::OfOctets(MibTag::OctetString, "up"),
                  Syntax(TMibBaseType::Integer, OperStatus), "", "up"},
        TShowCase{"octet hint given a number", TMibValue::OfInteger(7), Syntax(TMibBaseType::OctetString, {}, "1x:"),
                  "", "7"},
        TShowCase{"IpAddress", TMibValue::OfOctets(MibTag::IpAddress, "\x0a\x00\x00\x05"sv), std::nullopt, "",
                  "10.0.0.5"},
        TShowCase{"IpAddress of 3 octets", TMibValue::OfOctets(MibTag::IpAddress, "\x0a\x00\x05"sv), std::nullopt, "",
                  "0A:00:05"},
        TShowCase{"OBJECT IDENTIFIER, no units", TMibValue::OfOctets(MibTag::ObjectIdentifier, "\x2b\x06\x01"),
                  std::nullopt, "m", "1.3.6.1"},
        TShowCase{"Opaque", TMibValue::OfOctets(MibTag::Opaque, "\x9f\x78"), std::nullopt, "", "9F:78"},
        TShowCase{"NULL", TMibValue{}, std::nullopt, "units", ""},
        TShowCase{"noSuchInstance", TMibValue::OfOctets(MibTag::NoSuchInstance, ""), std::nullopt, "",
                  "noSuchInstance"}));

}  // namespace
