// The BER item reader: one item at a time, 32-bit signed printing, defined results for
// data that runs out.
#include "snmp/asn1util.h"

#include <gtest/gtest.h>

#include "hexfixture.h"

namespace {

struct ItemCase {
  const char* name;
  const char* data;  // hex
  int32_t start;
  int32_t tag;
  std::string text;
  int32_t after;  // position afterwards
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class ReadBerItemTest : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ReadBerItemTest, GivesTextTagAndPosition) {
  const ItemCase& c = GetParam();
  const std::string data = HexBytes(c.data);
  int32_t pos = c.start;
  const TBerItem item = ReadBerItem(data, pos);
  EXPECT_EQ(item.Tag, c.tag);
  EXPECT_EQ(item.Text, c.text);
  EXPECT_EQ(pos, c.after);
}

const ItemCase kItems[] = {
    // INTEGER: two's complement reduced to 32 bits, printed signed.
    {"IntegerMinusOne", "02 01 FF", 1, 0x02, "-1", 4},
    {"IntegerLeadingZero", "02 02 00 FF", 1, 0x02, "255", 5},
    {"IntegerEmpty", "02 00", 1, 0x02, "0", 3},
    {"IntegerFiveOctets", "02 05 00 80 00 00 00", 1, 0x02, "-2147483648", 8},
    {"IntegerLongNegative", "02 05 FF 7F FF FF FF", 1, 0x02, "2147483647", 8},
    {"IntegerMax", "02 04 7F FF FF FF", 1, 0x02, "2147483647", 7},
    {"BooleanTrue", "01 01 FF", 1, 0x01, "-1", 4},
    {"Enumerated", "0A 01 03", 1, 0x0A, "3", 4},
    // Counter32, Gauge32, TimeTicks: unsigned in 32 bits, printed signed.
    {"TimeTicksHighBit", "43 04 80 00 00 00", 1, 0x43, "-2147483648", 7},
    {"Counter32LeadingZero", "41 05 00 FF FF FF FF", 1, 0x41, "-1", 8},
    {"Gauge32Empty", "42 00", 1, 0x42, "0", 3},
    {"TimeTicks", "43 02 01 00", 1, 0x43, "256", 5},
    // IpAddress: every octet, whatever their number.
    {"IpAddress", "40 04 C0 A8 01 01", 1, 0x40, "192.168.1.1", 7},
    {"IpAddressFiveOctets", "40 05 01 02 03 04 05", 1, 0x40, "1.2.3.4.5", 8},
    {"IpAddressEmpty", "40 00", 1, 0x40, "", 3},
    // NULL skips its content unread.
    {"NullWithContent", "05 02 AA BB", 1, 0x05, "", 5},
    // OCTET STRING and tags without a rule keep their octets, zero included.
    {"OctetStringLongForm", "04 81 03 61 62 63", 1, 0x04, "abc", 7},
    {"OctetStringZeroOctet", "04 03 61 00 62", 1, 0x04, std::string("a\0b", 3), 6},
    {"OctetStringIndefiniteLength", "04 80", 1, 0x04, "", 3},
    {"Opaque", "44 02 01 02", 1, 0x44, "\x01\x02", 5},
    {"Counter64Raw", "46 02 12 34", 1, 0x46, "\x12\x34", 5},
    {"NoSuchObject", "80 00", 1, 0x80, "", 3},
    {"TagNumberAllOnes", "1F 01 41", 1, 0x1F, "A", 4},
    // Object identifiers.
    {"Oid", "06 05 2B 06 01 04 01", 1, 0x06, "1.3.6.1.4.1", 8},
    {"OidFirstArc2", "06 01 78", 1, 0x06, "2.40", 4},
    {"OidLongFirstSubId", "06 03 81 34 03", 1, 0x06, "2.100.3", 6},
    {"OidCutShort", "06 02 2B 86", 1, 0x06, "1.3.768", 5},
    {"OidEmpty", "06 00", 1, 0x06, "", 3},
    {"OidLargeArcSigned", "06 06 2B 8F FF FF FF 7F", 1, 0x06, "1.3.-1", 9},
    {"OidHugeFirstSubId", "06 05 8F FF FF FF 7F", 1, 0x06, "2.-81", 8},
    // Constructed items are entered: the text is the content, the position stays on it.
    {"SequenceEntered", "30 03 02 01 05", 1, 0x30, "\x02\x01\x05", 3},
    {"ConstructedEmpty", "A3 00", 1, 0xA3, "", 3},
    {"SecondItem", "30 03 02 01 05", 3, 0x02, "5", 6},
    // Data that runs out.
    {"PastTheEnd", "30 03 02 01 05", 6, 5, "", 6},
    {"OneOctetLeft", "30 03 02 01 05", 5, 5, "", 5},
    {"Empty", "", 1, 5, "", 1},
    {"ContentDoesNotFit", "04 05 61 62", 1, 0x04, "", 3},
    {"LengthOctetsRunOut", "04 84 00 00", 1, 0x04, "", 7},
    {"HugeLengthNeverFits", "04 84 80 00 00 00 61", 1, 0x04, "", 7},
    {"LengthAllOnesNeverFits", "04 84 FF FF FF FF 61", 1, 0x04, "", 7},
    {"FiveLengthOctetsKeepLastFour", "04 85 01 00 00 00 01 61", 1, 0x04, "a", 9},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadBerItemTest, ::testing::ValuesIn(kItems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadBerItem, WalksASequenceThenGivesARunOfEmptyItems) {
  const std::string data = HexBytes("30 03 02 01 05");
  int32_t pos = 1;
  EXPECT_EQ(ReadBerItem(data, pos).Tag, 0x30);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(ReadBerItem(data, pos).Text, "5");
  EXPECT_EQ(pos, 6);
  for (int i = 0; i < 3; ++i) {
    const TBerItem item = ReadBerItem(data, pos);
    EXPECT_EQ(item.Tag, 5);
    EXPECT_EQ(item.Text, "");
    EXPECT_EQ(pos, 6);
  }
}

TEST(ReadBerItem, TextOverloadReplacesWhatTheStorageHeld) {
  const std::string data = HexBytes("04 02 61 62 05 00 04 05 61");
  std::string text = "left over";
  int32_t pos = 1;
  EXPECT_EQ(ReadBerItem(data, pos, text), 0x04);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(ReadBerItem(data, pos, text), 0x05);
  EXPECT_EQ(text, "");
  text = "x";
  EXPECT_EQ(ReadBerItem(data, pos, text), 0x04);  // does not fit
  EXPECT_EQ(text, "");
}

// A read of one number: the data, the number, the position afterwards.
struct NumberCase {
  const char* data;
  int32_t value;
  int32_t after;
};

// Each case read from position 1 with `read`.
template <size_t N>
void ExpectReads(int32_t (*read)(std::string_view, int32_t&), const NumberCase (&cases)[N]) {
  for (const NumberCase& c : cases) {
    const std::string data = HexBytes(c.data);
    int32_t pos = 1;
    EXPECT_EQ(read(data, pos), c.value) << c.data;
    EXPECT_EQ(pos, c.after) << c.data;
  }
}

TEST(ReadBerLength, DefiniteFormsAndOctetsPastTheEnd) {
  const NumberCase cases[] = {
      {"05", 5, 2},
      {"7F", 127, 2},
      {"80", 0, 2},  // indefinite form reads as 0
      {"81 80", 128, 3},
      {"82 01 00", 256, 4},
      {"84 FF FF FF FF", -1, 6},             // 32 bits, signed
      {"85 01 02 03 04 05", 0x02030405, 7},  // only the last four octets count
      {"82 01", 256, 4},                     // a missing octet reads as zero
      {"", 0, 2},
  };
  ExpectReads(ReadBerLength, cases);
}

TEST(ReadOidSubId, Base128With32BitWrap) {
  const NumberCase cases[] = {
      {"7F", 127, 2}, {"81 00", 128, 3}, {"8F FF FF FF 7F", -1, 6}, {"90 80 80 80 00", 0, 6},  // bits above 32 are lost
      {"86", 768, 3},  // completed as if a zero octet followed
  };
  ExpectReads(ReadOidSubId, cases);
}

TEST(OidToText, SplitsTheFirstSubIdentifier) {
  EXPECT_EQ(OidToText(HexBytes("2B 06 01 04 01")), "1.3.6.1.4.1");
  EXPECT_EQ(OidToText(HexBytes("00")), "0.0");
  EXPECT_EQ(OidToText(HexBytes("27")), "0.39");
  EXPECT_EQ(OidToText(HexBytes("28")), "1.0");
  EXPECT_EQ(OidToText(HexBytes("4F")), "1.39");
  EXPECT_EQ(OidToText(HexBytes("50")), "2.0");
  EXPECT_EQ(OidToText(""), "");
}

}  // namespace
