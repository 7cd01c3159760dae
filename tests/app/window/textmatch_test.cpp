// Finding what the user typed in the pane's code page 1252 lines: case, the code page's own
// letters, control pictures, and the search from a place onwards or backwards, round the end.
#include "app/window/textmatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(TextMatch, CaseIsIgnoredForAsciiAndTheCodePagesLettersUnlessAsked) {
  const struct {
    std::u16string Needle;
    bool MatchCase;
    std::string Line;
    std::optional<size_t> At;
  } cases[] = {
      {u"velmora", false, "x VELMORA", 2},
      {u"Velmora", true, "x VELMORA", std::nullopt},
      {u"Velmora", true, "Velmora", 0},
      {u"\u00c9T\u00c9", false, "l'\xE9t\xE9", 2},  // E acute in either case
      {u"\u0160koda", false, "\x9Akoda", 0},        // S caron: 0x8A and 0x9A
      {u"\u0178", false, "\xFF", 0},                // Y diaeresis: 0x9F and 0xFF
      {u"\u00d7", false, "\xF7", std::nullopt},     // multiplication and division signs are no pair
      {u"\u20ac5", false,
       "price \x80"
       "5",
       6},  // the euro sign is octet 0x80
      {u"a\u241bb", false,
       "a\x1B"
       "b",
       0},                                                   // the picture of ESC stands for ESC
      {u"\u2421", false, "x\x7F", 1},                        // and that of DEL for DEL
      {u"\u4e2d", false, "x\xE4\xB8\xAD", 1},                // a character the code page lacks, in a UTF-8 line
      {u"\u4e2d", false, "\xE4\xB8\xAD\x80", std::nullopt},  // and in no code page 1252 line
      {u"\u00fcNI", false, "\xC3\x9Cni \xC3\xBC", 0},        // UTF-8 lines fold the same letters
      {u"\u00fc", true, "\xC3\x9Cni \xC3\xBC", 5},
      {u"", false, "anything", std::nullopt},
      {u"long needle", false, "short", std::nullopt},
  };
  for (const auto& c : cases) {
    const TTextMatch match(c.Needle, c.MatchCase);
    EXPECT_EQ(match.FindIn(c.Line), c.At) << c.Line;
  }
}

TEST(TextMatch, FindsFromAPlaceOnwardsOrBefore) {
  const TTextMatch match(u"ab", false);
  EXPECT_EQ(match.FindIn("abxAB", 1), 3u);
  EXPECT_EQ(match.FindIn("abxAB", 4), std::nullopt);
  EXPECT_EQ(match.FindLastIn("abxAB", 3), 0u) << "a match must start before the place";
  EXPECT_EQ(match.FindLastIn("abxAB", 4), 3u);
  EXPECT_EQ(match.FindLastIn("abxAB", 99), 3u);
  EXPECT_EQ(match.FindLastIn("abxAB", 0), std::nullopt);
}

TEST(FindInPane, StepsThroughEveryMatchInTurnAndGoesRoundTheEnd) {
  TPaneLines lines;
  lines.Insert(0, "one trap\r\nno\r\ntrap two trap\r\n");
  const TTextMatch match(u"TRAP", false);
  // Forward from the end of each match found, as a find bar's Next does.
  std::vector<TPanePlace> forward;
  TPanePlace from{0, 0};
  for (int i = 0; i < 4; ++i) {
    const auto found = FindInPane(lines, match, from, true);
    ASSERT_TRUE(found);
    forward.push_back(*found);
    from = {found->Line, found->Column + match.LengthIn(lines.Strings(found->Line))};
  }
  EXPECT_EQ(forward, (std::vector<TPanePlace>{{0, 4}, {2, 0}, {2, 9}, {0, 4}}));
  // Backward from the start of each.
  std::vector<TPanePlace> backward;
  from = {0, 4};
  for (int i = 0; i < 4; ++i) {
    const auto found = FindInPane(lines, match, from, false);
    ASSERT_TRUE(found);
    backward.push_back(*found);
    from = *found;
  }
  EXPECT_EQ(backward, (std::vector<TPanePlace>{{2, 9}, {2, 0}, {0, 4}, {2, 9}}));
  // A single match is found again from its own end, round the end of the text.
  TPaneLines single;
  single.Insert(0, "x needle y");
  const TTextMatch needle(u"needle", false);
  EXPECT_EQ(FindInPane(single, needle, {0, 8}, true), (TPanePlace{0, 2}));
  EXPECT_EQ(FindInPane(single, needle, {0, 2}, false), (TPanePlace{0, 2}));
  EXPECT_EQ(FindInPane(single, TTextMatch(u"absent", false), {0, 0}, true), std::nullopt);
  EXPECT_EQ(FindInPane(TPaneLines(), needle, {0, 0}, true), std::nullopt);
}

}  // namespace
