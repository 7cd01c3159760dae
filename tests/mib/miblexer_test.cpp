/*
 * Checks the lexer by writing its whole token stream as one string and comparing that with the
 * expected string. A table of named cases drives one parameterized test; two plain tests cover the
 * identifier limit and copies of a lexer. Error tokens stand in the stream like the others, so a
 * case also shows where reading resumes after one.
 */
#include "mib/miblexer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Every token of the text as "kind:text@line", joined by spaces.
std::string Tokens(std::string_view text, size_t maxIdentifier = 64) {
  TMibLexer lexer(text, maxIdentifier);
  std::string out;
  // The bound turns a lexer that never reaches End into a failed comparison, marked by the closing
  // " ...", instead of a test that hangs.
  for (int guard = 0; guard < 100; ++guard) {
    const TMibToken token = lexer.Next();
    if (token.Kind == TMibTokenKind::End) return out;
    // Indexed by the enum's value, so the order must follow TMibTokenKind. "end" only holds its
    // place, as End has returned above.
    static constexpr const char* Kinds[] = {"end", "err", "id", "num", "str", "hex", "bin", "assign", "range", "sym"};
    if (!out.empty()) out += ' ';
    out += Kinds[static_cast<int>(token.Kind)];
    out += ':';
    // For an error the reason is shown and the offending text is not.
    out += token.Kind == TMibTokenKind::Error ? std::string(token.Why) : std::string(token.Text);
    out += '@' + std::to_string(token.Line);
  }
  return out + " ...";
}

struct TLexCase {
  const char* Name;
  // A std::string and not a char pointer, because one case holds a NUL octet in the middle of its
  // three characters.
  std::string Text;
  const char* Tokens;
};

// The case as its test names it, rather than its octets.
void PrintTo(const TLexCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MibLexerTest : public testing::TestWithParam<TLexCase> {};

TEST_P(MibLexerTest, GivesTheTokens) { EXPECT_EQ(Tokens(GetParam().Text), GetParam().Tokens) << GetParam().Name; }

// A token carries the line it starts on: the string "one, newline, two" is @1, yet the x after it
// is @2, so line ends inside strings still count. After an error the lexer goes on close behind
// it: in 'ab' x the first quote is an error, ab then reads as an identifier, and the second quote
// is an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, MibLexerTest,
    testing::Values(
        TLexCase{"assignment", "ifIndex OBJECT-TYPE ::= { ifEntry 1 }",
                 "id:ifIndex@1 id:OBJECT-TYPE@1 assign:::=@1 sym:{@1 id:ifEntry@1 num:1@1 sym:}@1"},
        // A comment ends at the end of the line or at the next "--".
        TLexCase{"comment to the end of the line", "a -- b c\nd", "id:a@1 id:d@2"},
        TLexCase{"comment closed on its line", "a -- b -- c", "id:a@1 id:c@1"},
        // Ruler lines of any length are comments, whether their dashes pair up or not.
        TLexCase{"ruler of 4k+1 dashes", "-----\nx", "id:x@2"},
        TLexCase{"ruler after a closed comment", "-- title -- -----\nx", "id:x@2"},
        TLexCase{"ruler of 47 dashes", std::string(47, '-') + "\nx", "id:x@2"},
        TLexCase{"comment ends an identifier", "foo--bar\nx", "id:foo@1 id:x@2"},
        TLexCase{"underscore and digits in names", "a_b-2c", "id:a_b-2c@1"},
        TLexCase{"string across lines, counted", "\"one\ntwo\" x", "str:one\ntwo@1 id:x@2"},
        TLexCase{"doubled quote inside a string", "\"say \"\"hi\"\"\" x", "str:say \"\"hi\"\"@1 id:x@1"},
        TLexCase{"dashes inside a string are text", "\"a -- b\" c", "str:a -- b@1 id:c@1"},
        TLexCase{"hex and binary octets", "'0aFF'H '0101'b ''H", "hex:0aFF@1 bin:0101@1 hex:@1"},
        TLexCase{"a range and negative numbers", "(-2147483648..-1|0..255)",
                 "sym:(@1 num:-2147483648@1 range:..@1 num:-1@1 sym:|@1 num:0@1 range:..@1 num:255@1 sym:)@1"},
        TLexCase{"qualified name", "SNMPv2-SMI.mib-2", "id:SNMPv2-SMI@1 sym:.@1 id:mib-2@1"},
        TLexCase{"byte order mark and form feed",
                 "\xEF\xBB\xBF"
                 "a\f\x1a b",
                 "id:a@1 id:b@1"},
        TLexCase{"CR LF lines", "a\r\nb\r\n", "id:a@1 id:b@2"},
        // What cannot be read is an error token, and the lexer moves past it.
        TLexCase{"NUL octet", std::string("a\0b", 3), "id:a@1 err:unexpected octet@1 id:b@1"},
        TLexCase{"octet above ASCII outside strings", "\xC3\xA9", "err:unexpected octet@1 err:unexpected octet@1"},
        TLexCase{"string never ends", "x \"abc", "id:x@1 err:string never ends@1 id:abc@1"},
        TLexCase{"quoted octets without H or B", "'ab' x",
                 "err:quoted octets not followed by H or B@1 id:ab@1 "
                 "err:quoted octets never end@1 id:x@1"},
        TLexCase{"quoted octets never end", "'ab", "err:quoted octets never end@1 id:ab@1"}));

TEST(MibLexer, RefusesAnOverlongIdentifierAndGoesOnAfterIt) {
  // The limit is inclusive: 64 letters pass and 65 do not. The overlong run gives one error as a
  // whole, with no identifier made from its remaining letters.
  EXPECT_EQ(Tokens(std::string(65, 'a') + " b", 64), "err:identifier too long@1 id:b@1");
  EXPECT_EQ(Tokens(std::string(64, 'a'), 64), "id:" + std::string(64, 'a') + "@1");
}

TEST(MibLexer, CopiesLookAheadWithoutMovingTheOriginal) {
  TMibLexer lexer("a b c", 64);
  // The copy has a position of its own: after it has read a and b, the original still starts at a.
  TMibLexer look = lexer;
  EXPECT_EQ(look.Next().Text, "a");
  EXPECT_EQ(look.Next().Text, "b");
  EXPECT_EQ(lexer.Next().Text, "a");
}

}  // namespace
