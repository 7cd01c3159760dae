// Code page 1252 both ways, and locale text brought into it.
#include "app/system/codepage1252.h"

#include <gtest/gtest.h>

#include <string>

TEST(Cp1252, OctetsAndCharactersMapBothWays) {
  struct Case {
    unsigned char Octet;
    char16_t Character;
  };
  const Case cases[] = {
      {0x41, u'A'},   {0x80, 0x20AC},  // euro sign
      {0x9F, 0x0178}, {0xA9, 0x00A9},  // Y with diaeresis; copyright sign
      {0x81, 0x0081}, {0x00, 0x0000},  // undefined octet kept as its C1 control; NUL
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

// What a terminal would act on, at the edges of the C0 row, DEL and the C1 row.
TEST(Cp1252, ControlsATerminalActsOn) {
  for (const char16_t c : {0x00, 0x0A, 0x0D, 0x1B, 0x1F, 0x7F, 0x80, 0x9B, 0x9F})
    EXPECT_TRUE(ActsOnTerminal(c)) << int(c);
  for (const char16_t c : {0x09, 0x20, 0x7E, 0xA0, 0xE9, 0x203A}) EXPECT_FALSE(ActsOnTerminal(c)) << int(c);
  std::string escaped = "a";
  AppendHexEscape(escaped, 0x9D);
  AppendHexEscape(escaped, 0x0A);
  EXPECT_EQ(escaped, "a\\x9D\\x0A");
}
