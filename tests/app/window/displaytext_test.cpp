// A line read as UTF-8 where it is UTF-8 text and as code page 1252 otherwise, for display and for
// the clipboard, and places in it as octets whatever the line shows.
#include "app/window/displaytext.h"

#include <gtest/gtest.h>

#include <string>

#include "app/system/codepage1252.h"

namespace {

TEST(DisplayText, EachLineIsReadAsUtf8WhereItIsUtf8TextElseAsCodePage1252) {
  const struct {
    std::string Line;
    bool Utf8;
    std::u16string Shown;
  } cases[] = {
      {"plain ASCII", false, u"plain ASCII"},
      {"\xC3\xBCn\xC3\xAF", true, u"\u00fcn\u00ef"},
      {"caf\xE9", false, u"caf\u00e9"},                          // code page 1252's e acute, no UTF-8
      {"\xC3\xBC and \xFC", false, u"\u00c3\u00bc and \u00fc"},  // a line is one or the other
      {"\xF0\x9F\x93\xA1", true, u"\U0001F4E1"},                 // beyond the Basic Multilingual Plane
      {"\xC0\xAF", false, u"\u00c0\u00af"},                      // an overlong form is no UTF-8
      {"\xED\xA0\x80", false, u"\u00ed\u00a0\u20ac"},            // nor is a surrogate
      {"\xC2\x9B"
       "2J",
       true, u"\ufffd2J"},                          // a C1 control acts on nothing
      {"\xC3\xBC\x01\t", true, u"\u00fc\u2401\t"},  // controls pictured as ever
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUtf8Text(c.Line), c.Utf8) << c.Line;
    EXPECT_EQ(DisplayText16(c.Line), c.Shown) << c.Line;
  }
}

TEST(DisplayText, PlacesStayOctetsWhateverTheLineShows) {
  const std::string line = "a\xC3\xBC\xF0\x9F\x93\xA1z";  // a, u diaeresis (2 octets), an emoji (4), z
  const struct {
    size_t Octet;
    size_t Shown;
  } places[] = {{0, 0}, {1, 1}, {3, 2}, {7, 4}, {8, 5}, {99, 5}};
  for (const auto& p : places) {
    EXPECT_EQ(DisplayColumn(line, p.Octet), p.Shown) << p.Octet;
    EXPECT_EQ(OctetColumn(line, p.Shown), std::min<size_t>(p.Octet, line.size())) << p.Shown;
  }
  EXPECT_EQ(DisplayColumn("caf\xE9", 4), 4u);
  EXPECT_EQ(OctetColumn("caf\xE9", 2), 2u);
}

// Copy reads each line by the rule of the whole line, whatever part of it is selected.
TEST(DisplayText, TheClipboardGetsEachLineAsItIsShown) {
  TPaneLines lines;
  lines.Insert(0, "caf\xE9 \x81");
  lines.Insert(0, "\xC3\xBCn\xC3\xAF");
  EXPECT_EQ(UnicodeBetween(lines, {0, 0}, {lines.Count(), 0}), u"\u00fcn\u00ef\r\ncaf\u00e9 \u0081\r\n");
  EXPECT_EQ(UnicodeBetween(lines, {0, 2}, {1, 3}), u"n\u00ef\r\ncaf");
}

}  // namespace
