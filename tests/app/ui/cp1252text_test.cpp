#include <gtest/gtest.h>

#include <string>

#include "app/ui/cp1252text.h"
#include "app/window/displaytext.h"

namespace {

struct TOctetCase {
  unsigned char Octet;
  char16_t Unicode;  // UnicodeText16
  char16_t Display;  // DisplayText
};

// Code page 1252 (Windows "Best fit" table), with the control pictures of Unicode's block 2400.
const TOctetCase kOctets[] = {
    {0x00, 0x0000, 0x2400}, {0x09, 0x0009, 0x0009}, {0x0A, 0x000A, 0x240A}, {0x0D, 0x000D, 0x240D},
    {0x1B, 0x001B, 0x241B}, {0x1F, 0x001F, 0x241F}, {0x20, 0x0020, 0x0020}, {0x41, 0x0041, 0x0041},
    {0x5C, 0x005C, 0x005C}, {0x7E, 0x007E, 0x007E}, {0x7F, 0x007F, 0x2421}, {0x80, 0x20AC, 0x20AC},
    {0x81, 0x0081, 0xFFFD}, {0x8A, 0x0160, 0x0160}, {0x8D, 0x008D, 0xFFFD}, {0x8F, 0x008F, 0xFFFD},
    {0x90, 0x0090, 0xFFFD}, {0x92, 0x2019, 0x2019}, {0x9D, 0x009D, 0xFFFD}, {0x9F, 0x0178, 0x0178},
    {0xA0, 0x00A0, 0x00A0}, {0xA9, 0x00A9, 0x00A9}, {0xAD, 0x00AD, 0x002D}, {0xE9, 0x00E9, 0x00E9},
    {0xFF, 0x00FF, 0x00FF},
};

TEST(Cp1252Text, EachOctetMapsToOneCharacter) {
  for (const TOctetCase& c : kOctets) {
    const std::string octet(1, static_cast<char>(c.Octet));
    SCOPED_TRACE(testing::Message() << "octet 0x" << std::hex << int(c.Octet));
    EXPECT_EQ(QString::fromStdU16String(UnicodeText16(octet)), QString(QChar(c.Unicode)));
    EXPECT_EQ(DisplayText(octet), QString(QChar(c.Display)));
  }
}

TEST(Cp1252Text, DisplayKeepsLengthAndOrderAndNeverBreaksALine) {
  std::string all;
  for (int octet = 0; octet < 256; ++octet) all += static_cast<char>(octet);
  const QString shown = DisplayText(all);
  ASSERT_EQ(shown.size(), 256);
  for (const QChar c : shown) {
    if (c == QChar(u'\t')) continue;
    EXPECT_NE(c.category(), QChar::Other_Control) << "U+" << std::hex << int(c.unicode());
    EXPECT_NE(c.category(), QChar::Other_Format) << "U+" << std::hex << int(c.unicode());  // drawn as nothing
    EXPECT_NE(c, QChar(u'\n'));
    EXPECT_NE(c, QChar(u'\r'));
  }
  EXPECT_EQ(DisplayText(std::string("a\0b\tc", 5)), QString::fromUtf16(u"a\u2400b\tc"));
  EXPECT_EQ(QString::fromStdU16String(UnicodeText16(all)).size(), 256);
}

}  // namespace
