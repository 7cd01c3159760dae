// Code page 1252 both ways, and locale text brought into it.
#include "app/codepage1252.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

TEST(Cp1252, OctetsAndCharactersMapBothWays) {
  struct Case {
    unsigned char Octet;
    char16_t Character;
  };
  const Case cases[] = {
      {0x41, u'A'},    {0x80, 0x20AC},  // euro sign
      {0x9F, 0x0178},  {0xA9, 0x00A9},  // Y with diaeresis; copyright sign
      {0x81, 0x0081},  {0x00, 0x0000},  // undefined octet kept as its C1 control; NUL
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUnicode(c.Octet), c.Character) << int(c.Octet);
    EXPECT_EQ(Cp1252FromUnicode(c.Character), static_cast<char>(c.Octet)) << int(c.Octet);
  }
  EXPECT_FALSE(Cp1252Defined(0x8D));
  EXPECT_TRUE(Cp1252Defined(0x8E));
  EXPECT_EQ(Cp1252FromUnicode(0x6642), std::nullopt);  // a CJK character
}

TEST(Cp1252, TextForATerminalIsUtf8) {
  EXPECT_EQ(Cp1252ToUtf8("A\xA9 \x80\x9F"), "A\xC2\xA9 \xE2\x82\xAC\xC5\xB8");  // A, (c), euro, Y diaeresis
}

// strftime in a UTF-8 locale gives UTF-8; the entry is 1252 text, so the window would otherwise
// show "Ã©" for "é" and mojibake for date words the code page lacks.
TEST(Cp1252, LocaleTextIsConvertedFromTheCtypeEncoding) {
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(LocaleTextToCp1252("d\xC3\xA9" "c. 10\xE6\x99\x82" "15"), "d\xE9" "c. 10?15");
  EXPECT_EQ(LocaleTextToCp1252("a\xE9z"), "a\xE9z");  // undecodable bytes are kept
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(LocaleTextToCp1252("12/15/26 \xE9"), "12/15/26 \xE9");
  std::setlocale(LC_CTYPE, saved.c_str());
}
