// The texts of a display entry: trap catalogue, uptime, bindings, last arc, log record, date-time.
#include <gtest/gtest.h>

#include <string>

#include "app/core/bindingtext.h"
#include "app/core/datetimetext.h"
#include "app/core/pollcycle.h"
#include "app/core/trap.h"
#include "app/core/trapcatalogue.h"
#include "app/core/traplog.h"
#include "app/system/localtime.h"

namespace {

struct TDescribeTrapCase {
  const char* Enterprise;
  int32_t Generic;
  int32_t Specific;
  const char* Expected;
};

// The columns after the host on line 1 of the entry of a trap the catalogue names.
std::string ColumnsText(const TDescribeTrapCase& c) {
  TTrap trap;
  trap.Enterprise = c.Enterprise;
  trap.Generic = c.Generic;
  trap.Specific = c.Specific;
  TTrapCatalogue().NameTrap(trap);
  const std::string prefix = "date\tTrap! \t\t";  // the host is empty
  const std::string text = BuildEntry(trap, "date").Text();
  EXPECT_TRUE(text.starts_with(prefix)) << text;
  return text.substr(prefix.size());
}

// Enterprise-specific traps (generic 6): the catalogue's names by code or suffix.
TEST(TrapCatalogue, CatalogueFormsAndUnknownTraps) {
  const TDescribeTrapCase cases[] = {
      {"1.3.6.1.4.1.8743.1.3", 6, 2, "Velmora\tPowerfail"},
      {"1.3.6.1.4.1.8743.1.3", 6, 1, "Velmora\tRunning"},
      {"1.3.6.1.4.1.8743.1.3", 6, 67, "Velmora\tTemperature high"},
      // gaps and codes outside the table
      {"1.3.6.1.4.1.8743.1.3", 6, 8, "Velmora\tSpecific:8"},
      {"1.3.6.1.4.1.8743.1.3", 6, 0, "Velmora\tSpecific:0"},
      {"1.3.6.1.4.1.8743.1.3", 6, 68, "Velmora\tSpecific:68"},
      {"1.3.6.1.4.1.8743.1.3", 6, -1, "Velmora\tSpecific:-1"},
      {"1.3.6.1.4.1.8743.1.2", 6, 6, "Castrel\tRunning"},
      {"1.3.6.1.4.1.8743.1.2", 6, 111, "Castrel\tLive access disconnected"},
      {"1.3.6.1.4.1.8743.1.2", 6, 5, "Castrel\tSpecific:5"},
      {"1.3.6.1.4.1.8743.1.2", 6, 110, "Castrel\tSpecific:110"},
      {"1.3.6.1.4.1.8743.1.2", 6, 112, "Castrel\tSpecific:112"},
      // suffix form: the code is not looked at, the 21st character is skipped whatever it is
      {"1.3.6.1.4.1.8743.1.1.4.2", 6, 99, "Castrel-\tDestination connected"},
      {"1.3.6.1.4.1.8743.1.1.6.1", 6, 0, "Castrel-\tPowerfail"},
      {"1.3.6.1.4.1.8743.1.1x6.1", 6, 0, "Castrel-\tPowerfail"},
      {"1.3.6.1.4.1.8743.1.1", 6, 3, "Castrel-\tOID:1.3.6.1.4.1.8743.1.1 \tSpecific:3"},
      {"1.3.6.1.4.1.8743.1.1.", 6, 3, "Castrel-\tOID:1.3.6.1.4.1.8743.1.1. \tSpecific:3"},
      {"1.3.6.1.4.1.8743.1.10.1.1", 6, 0, "Castrel-\tOID:1.3.6.1.4.1.8743.1.10.1.1 \tSpecific:0"},
      {"1.3.6.1.4.1.8743.1.1.4.2.0", 6, 1, "Castrel-\tOID:1.3.6.1.4.1.8743.1.1.4.2.0 \tSpecific:1"},
      // equality, not prefix, for the two code forms
      {"1.3.6.1.4.1.8743.1.3.0", 6, 1, "OID:1.3.6.1.4.1.8743.1.3.0 \tSpecific:1"},
      {"1.3.6.1.4.1.8743.2", 6, 7, "OID:1.3.6.1.4.1.8743.2 \tSpecific:7"},
      {"1.3.6.1.4.1.8743.1.20", 6, -2147483647 - 1, "OID:1.3.6.1.4.1.8743.1.20 \tSpecific:-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnsText(c), c.Expected) << c.Enterprise << " / " << c.Specific;
}

// Generic traps 0 to 5 take RFC 1157's names in place of the catalogue's name or code, whatever the
// specific-trap code; the family columns stay the enterprise's. Codes outside 0 to 6 are taken as
// enterprise-specific.
TEST(TrapCatalogue, GenericTrapsAreNamedBesideTheEnterprisesFamily) {
  const TDescribeTrapCase cases[] = {
      {"1.3.6.1.4.1.8743.1.3", 0, 2, "Velmora\tcoldStart"},
      {"1.3.6.1.4.1.8743.1.2", 1, 6, "Castrel\twarmStart"},
      {"1.3.6.1.4.1.8743.1.2", 2, 0, "Castrel\tlinkDown"},
      {"1.3.6.1.4.1.8743.1.1.4.2", 3, 0, "Castrel-\tlinkUp"},
      {"1.3.6.1.4.1.8743.1.1.9.9", 4, 0, "Castrel-\tOID:1.3.6.1.4.1.8743.1.1.9.9 \tauthenticationFailure"},
      {"1.3.6.1.4.1.8743.2", 5, 7, "OID:1.3.6.1.4.1.8743.2 \tegpNeighborLoss"},
      {"1.3.6.1.4.1.8743.1.3", 6, 2, "Velmora\tPowerfail"},
      {"1.3.6.1.4.1.8743.1.3", 6, 0, "Velmora\tSpecific:0"},
      {"1.3.6.1.4.1.8743.1.3", 7, 2, "Velmora\tPowerfail"},
      {"1.3.6.1.4.1.8743.1.2", -1, 0, "Castrel\tSpecific:0"},
      {"1.3.6.1.4.1.8743.1.1.4.2", 2147483647, 0, "Castrel-\tDestination connected"},
      {"1.3.6.1.4.1.8743.2", -2147483647 - 1, 7, "OID:1.3.6.1.4.1.8743.2 \tSpecific:7"},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnsText(c), c.Expected) << c.Enterprise << " / " << c.Generic;
}

// The second column says what the trap came in: an InformRequest as "Inform", in the log too; an
// SNMPv1 trap and an SNMPv2-Trap keep "Trap! " as it always was.
TEST(BuildEntry, SaysInformForAnInformAndTrapForTheRest) {
  const std::pair<TPduKind, const char*> cases[] = {
      {TPduKind::Trap, "d\tTrap! \t10.0.0.5\tVelmora\tPowerfail"},
      {TPduKind::SnmpV2Trap, "d\tTrap! \t10.0.0.5\tVelmora\tPowerfail"},
      {TPduKind::Inform, "d\tInform\t10.0.0.5\tVelmora\tPowerfail"},
  };
  for (const auto& [pdu, expected] : cases) {
    TTrap trap;
    trap.Sender = trap.Agent = "10.0.0.5";
    trap.Enterprise = "1.3.6.1.4.1.8743.1.3";
    trap.Generic = 6;
    trap.Specific = 2;
    trap.Pdu = pdu;
    TTrapCatalogue().NameTrap(trap);
    const TDisplayEntry entry = BuildEntry(trap, "d");
    EXPECT_EQ(entry.Text(), expected);
    EXPECT_EQ(QuoteForLog(entry).substr(0, 12), pdu == TPduKind::Inform ? "\"d\",\"Inform\"" : "\"d\",\"Trap!\",");
  }
}

TEST(FormatUpTime, HoursMinutesSecondsAndDays) {
  const std::pair<uint32_t, const char*> cases[] = {
      {1, "00:00:00"},
      {99, "00:00:00"},
      {100, "00:00:01"},
      {6000, "00:01:00"},
      {360000, "01:00:00"},
      {8639999, "23:59:59"},
      {8640000, "1-00:00:00"},
      {123456789, "14-06:56:07"},
      {2147483647, "248-13:13:56"},
      // TimeTicks are unsigned: a device up for more than 248 days
      {2147483648u, "248-13:13:56"},
      {4294967295u, "497-02:27:52"},
  };
  for (const auto& [ticks, expected] : cases) EXPECT_EQ(FormatUpTime(ticks), expected) << ticks;
}

// The decoder's text of each value, but the unsigned types unsigned, and nothing for a value that
// did not lie within its message.
TEST(BindingValueText, DecoderTextsWithTheUnsignedTypesUnsigned) {
  using namespace std::string_literals;
  const struct {
    int32_t Tag;
    std::string Octets;
    bool Whole;
    const char* Shown;
  } cases[] = {
      {0x41, "\xEE\x6B\x28\x00"s, true, "4000000000"},  // Counter32
      {0x42, "\xEE\x6B\x28\x00"s, true, "4000000000"},  // Gauge32
      {0x43, "\xFF\xFF\xFF\xFF"s, true, "4294967295"},  // TimeTicks
      {0x42, "\x00\x80\x00\x00\x00"s, true, "2147483648"},
      {0x42, "\x2A"s, true, "42"},
      {0x42, ""s, true, "0"},
      {0x42, ""s, false, ""},
      {0x02, "\xFB"s, true, "-5"},                 // INTEGER is signed
      {0x02, "\x01\x00\x00\x00\x05"s, true, "5"},  // the low 32 bits of a longer one
      {0x04, "-5"s, true, "-5"},                   // a device's text is shown as it came
      {0x06, "\x2B\x06\x01"s, true, "1.3.6.1"},
      {0x40, "\x0A\x00\x00\x06"s, true, "10.0.0.6"},
      {0x05, ""s, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BindingValueText({"1.3.6", c.Tag, c.Octets, c.Whole, {}, {}}), c.Shown)
        << c.Tag << " " << c.Octets.size();
  EXPECT_EQ(DescribeBinding("1.3.6.1.4.1.8743.1.3.2.6", BindingValueText({"", 0x42, "\xEE\x6B\x28\x00"s, true, {}, {}}),
                            0x42),
            "Memory: 4000000000%");
}

struct TBindingCase {
  std::string ObjectId;
  std::string Value;
  std::string Expected;
};

// OCTET STRING values; the labels keep their forms whatever octets the value holds.
TEST(DescribeBinding, LabelsAndDefaultForm) {
  const TBindingCase cases[] = {
      {"1.3.6.1.2.1.1.1.0", "Front office", "Name: Front office"},
      {"1.3.6.1.2.1.1.1.0.1", "x", "1.3.6.1.2.1.1.1.0.1: x"},
      {"1.3.6.1.2.1.2.2.1.6", std::string("\x00\x1A\x2B\x3C\x4D\x5E", 6), "Serial: 00-1A-2B-3C-4D-5E"},
      {"1.3.6.1.2.1.2.2.1.6", "\xff\xfe\xfd\xfc\xfb\xfa\xf9", "Serial: FF-FE-FD-FC-FB-FA"},
      {"1.3.6.1.2.1.2.2.1.6.1", "abc", "1.3.6.1.2.1.2.2.1.6.1: abc"},
      // a short value shows the octets it has, nothing more
      {"1.3.6.1.2.1.2.2.1.6", "\x01\x02", "Serial: 01-02"},
      {"1.3.6.1.2.1.2.2.1.6", "", "Serial: "},
      {"1.3.6.1.4.1.8743.1.3.2.1", "\x0a", "Serial: 0A"},
      {"1.3.6.1.4.1.8743.1.3.2.2", "Lobby", "Name: Lobby"},
      {"1.3.6.1.4.1.8743.1.3.2.3", "hello", "Message: hello"},
      {"1.3.6.1.4.1.8743.1.3.2.4", "7", "Channel: 7"},
      {"1.3.6.1.4.1.8743.1.3.2.5", "41", "Temperature: 41C"},
      {"1.3.6.1.4.1.8743.1.3.2.6", "80", "Memory: 80%"},
      {"1.3.6.1.4.1.8743.1.3.2.06", "80", "Memory: 80%"},
      {"1.3.6.1.4.1.8743.1.3.7", "1", "1.3.6.1.4.1.8743.1.3.7: 1"},
      {"1.3.6.1.4.1.8743.1.3", "1", "1.3.6.1.4.1.8743.1.3: 1"},
      {"1.3.6.1.4.1.8743.1.2.1.2", "Dock", "Name: Dock"},
      {"1.3.6.1.4.1.8743.1.2.1.3", "\x05", "Connected: SRC LIVE "},
      {"1.3.6.1.4.1.8743.1.2.1.3", "\x0f\x01", "Connected: SRC DST LIVE FTP "},
      {"1.3.6.1.4.1.8743.1.2.1.3", std::string(1, '\0'), "Connected: "},
      {"1.3.6.1.4.1.8743.1.2.1.3", "\x10", "Connected: "},
      {"1.3.6.1.4.1.8743.1.2.1.3", "", "Connected: "},
      {"1.3.6.1.4.1.8743.1.2.1.5", "41", "1.3.6.1.4.1.8743.1.2.1.5: 41"},
      // the Castrel prefix has no final dot
      {"1.3.6.1.4.1.8743.1.20.2", "Yard", "Name: Yard"},
      {"1.3.6.1.4.1.8743.1.4.2", "x", "1.3.6.1.4.1.8743.1.4.2: x"},
      {"1.3.6.1.4.1.9999.2", "x", "1.3.6.1.4.1.9999.2: x"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeBinding(c.ObjectId, c.Value, 0x04), c.Expected) << c.ObjectId;
}

// An OCTET STRING that holds a C0 control other than TAB, CR and LF is not text: the plain form
// shows it as hex pairs, the labels as before. Other tags whose text is their content stay as
// they came.
TEST(DescribeBinding, BinaryOctetStringsShowAsHexPairs) {
  const std::string plain = "1.3.6.1.2.1.2.2.1.6.1";
  const struct {
    std::string ObjectId;
    std::string Value;
    int32_t Tag;
    std::string Expected;
  } cases[] = {
      {plain, std::string("\x00\xA0\xC9\x14\x4E\x2F", 6), 0x04, plain + ": 00:A0:C9:14:4E:2F"},
      {plain, std::string(1, '\0'), 0x04, plain + ": 00"},
      {plain, "ok\x01", 0x04, plain + ": 6F:6B:01"},
      {plain, "\x1B[2J", 0x04, plain + ": 1B:5B:32:4A"},
      {plain, "\x0B\x0C", 0x04, plain + ": 0B:0C"},  // VT and FF
      {plain, "\x1F~", 0x04, plain + ": 1F:7E"},
      // text: TAB, CR, LF, DEL, octets from 0x80, the space
      {plain, "a\tb\r\nc", 0x04, plain + ": a\tb\r\nc"},
      {plain, "\x7F", 0x04, plain + ": \x7F"},
      {plain, "caf\xE9 \x80\x9B\xFF", 0x04, plain + ": caf\xE9 \x80\x9B\xFF"},
      {plain, "", 0x04, plain + ": "},
      // other tags
      {plain, std::string("\x00\x01", 2), 0x44, plain + ": " + std::string("\x00\x01", 2)},  // Opaque
      {plain, std::string("\x30\x00", 2), 0x30, plain + ": " + std::string("\x30\x00", 2)},
      // the catalogue's own plain form for an object it has no label for
      {"1.3.6.1.4.1.8743.1.3.7", std::string("\x00\xFF", 2), 0x04, "1.3.6.1.4.1.8743.1.3.7: 00:FF"},
      {"1.3.6.1.4.1.8743.1.2.1.5", "\x02", 0x04, "1.3.6.1.4.1.8743.1.2.1.5: 02"},
      // labels
      {"1.3.6.1.2.1.2.2.1.6", std::string("\x00\xA0\xC9\x14\x4E\x2F", 6), 0x04, "Serial: 00-A0-C9-14-4E-2F"},
      {"1.3.6.1.4.1.8743.1.3.2.3", std::string("hi\x00", 3), 0x04, "Message: " + std::string("hi\x00", 3)},
      {"1.3.6.1.2.1.1.1.0", "\x01", 0x04, "Name: \x01"},
      {"1.3.6.1.4.1.8743.1.2.1.3", "\x03", 0x04, "Connected: SRC DST "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DescribeBinding(c.ObjectId, c.Value, c.Tag), c.Expected) << c.ObjectId << " " << c.Tag;
}

TEST(LastArcOf, AccumulatorAndConversion) {
  const std::pair<const char*, int32_t> cases[] = {
      {"1.3.6.1.4.1.8743.1.3.04", 4},
      {"1.3.6.1.4.1.8743.1.3.", -1},
      {"5", -1},  // the first character is never examined
      {"12", 2},
      {"", -1},
      {"1.3.12345678901", 1234567890},  // only the first ten characters of the arc
      {"1.3.99999999999", -1},          // its ten characters exceed the 32-bit range
      {"1.3.2147483648", -1},           // outside the 32-bit range
      {"1.3.2147483647", 2147483647},
      {"1.3.x10", 16},  // the shared text-to-integer conversion reads hex
      {"1.3.a", -1},
  };
  for (const auto& [oid, expected] : cases) EXPECT_EQ(LastArcOf(oid), expected) << oid;
}

// An entry whose every TAB separates columns, as the entry's own layout puts them.
TDisplayEntry LaidOut(const std::string& text) {
  TDisplayEntry entry;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\r\n\t") == 0) {
      entry.NextLine();
      i += 2;
    } else if (text[i] == '\t') {
      entry.NextColumn();
    } else {
      entry.Append(std::string(1, text[i]));
    }
  }
  return entry;
}

TEST(QuoteForLog, ColumnsBecomeQuotedFields) {
  const std::pair<const char*, const char*> cases[] = {
      {"24/01/2014 10:15:30\tTrap! \t10.0.0.5\tVelmora\tPowerfail\r\n\tUpTime: 1-02:03:04\r\n\tName: Front office",
       "\"24/01/2014 10:15:30\",\"Trap!\",\"10.0.0.5\",\"Velmora\",\"Powerfail\",\"UpTime: 1-02:03:04\","
       "\"Name: Front office\""},
      {"d\tTrap! \th\tOID:1.3.6.1.4.1.8743.2 \tSpecific:7",
       "\"d\",\"Trap!\",\"h\",\"OID:1.3.6.1.4.1.8743.2\",\"Specific:7\""},
      // a trailing space is lost before the next line's TAB but kept at the very end
      {"d\tTrap! \th\tCastrel\tRunning\r\n\tConnected: SRC \r\n\tx",
       "\"d\",\"Trap!\",\"h\",\"Castrel\",\"Running\",\"Connected: SRC\",\"x\""},
      {"d\tTrap! \th\tCastrel\tRunning\r\n\tConnected: SRC ",
       "\"d\",\"Trap!\",\"h\",\"Castrel\",\"Running\",\"Connected: SRC \""},
      {"a  \tb", "\"a \",\"b\""},        // one space per TAB
      {"a\rb\nc", "\"a\\x0Db\\x0Ac\""},  // a device's CR and LF are not line breaks
      {"", "\"\""},
  };
  for (const auto& [entry, expected] : cases) EXPECT_EQ(QuoteForLog(LaidOut(entry)), expected) << entry;
}

// What a device sends cannot add fields or lines: quotes are doubled, its TABs stay in their
// field, its CR and LF are escaped.
TEST(QuoteForLog, DeviceTextStaysInsideItsField) {
  TDisplayEntry entry;
  entry.Append("d");
  entry.NextColumn();
  entry.Append("Trap! ");
  entry.NextColumn();
  entry.Append("10.0.0.5\t\"x\"");  // an agent address that is no address
  entry.NextColumn();
  entry.Append("OID:1.3.6.1.4.1.8743.\t9 ");
  entry.NextColumn();
  entry.Append("Specific:7");
  entry.NextLine();
  entry.Append("Message: xx\",\"Forged \tand\r\n\tmore ");
  EXPECT_EQ(QuoteForLog(entry),
            "\"d\",\"Trap!\",\"10.0.0.5\t\"\"x\"\"\",\"OID:1.3.6.1.4.1.8743.\t9\",\"Specific:7\","
            "\"Message: xx\"\",\"\"Forged \tand\\x0D\\x0A\tmore \"");
}

// The system formats the date and the time; the entry always has both, midnight included.
TEST(DateTimeText, ShortDateThenLongTimeMidnightIncluded) {
  std::tm t{};  // 24 January 2014, 10:15:30
  t.tm_year = 2014 - 1900;
  t.tm_mday = 24;
  t.tm_hour = 10;
  t.tm_min = 15;
  t.tm_sec = 30;
  EXPECT_NE(ShortDateText(t).find("24"), std::string::npos) << ShortDateText(t);
  EXPECT_NE(LongTimeText(t).find("15"), std::string::npos) << LongTimeText(t);
  EXPECT_EQ(DateTimeText(t), ShortDateText(t) + " " + LongTimeText(t));
  t.tm_hour = t.tm_min = t.tm_sec = 0;
  ASSERT_FALSE(LongTimeText(t).empty());
  EXPECT_EQ(DateTimeText(t), ShortDateText(t) + " " + LongTimeText(t));
}

}  // namespace
