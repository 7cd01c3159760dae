// The tokens of ASN.1 MIB module text (the subset that SMIv1 and SMIv2 modules use).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class TMibTokenKind : uint8_t {
  End,         // no more text
  Error,       // Why says why, Text is what could not be read; the lexer has moved past it
  Identifier,  // a letter, then letters, digits, '-' and '_' (keywords included: OBJECT-TYPE, BEGIN)
  Number,      // decimal digits, with a '-' in front for a negative one
  String,      // "..." across lines; Text without the quotes, "" left doubled
  HexString,   // 'xx'H; Text between the quotes
  BinString,   // '01'B
  Assign,      // ::=
  Range,       // ..
  Symbol,      // any other single character: { } ( ) [ ] , ; | . < > and the like
};

struct TMibToken {
  TMibTokenKind Kind = TMibTokenKind::End;
  std::string_view Text;
  uint32_t Line = 1;
  const char* Why = nullptr;  // of an Error

  bool Is(char c) const { return Kind == TMibTokenKind::Symbol && Text.size() == 1 && Text[0] == c; }
  bool IsWord(std::string_view Word) const { return Kind == TMibTokenKind::Identifier && Text == Word; }
};

// Reads tokens from a text that outlives it; cheap to copy, so a copy is a look-ahead. Comments
// run from "--" to the end of the line or to the next "--"; a line's dashes left over after a
// closed comment are comment too, so that ruler lines of any length stay comments.
class TMibLexer {
 public:
  TMibLexer(std::string_view Text, size_t MaxIdentifierLength, size_t Start = 0, uint32_t Line = 1);

  TMibToken Next();
  size_t Position() const { return FPos; }
  uint32_t Line() const { return FLine; }

 private:
  void SkipBlanksAndComments();
  TMibToken Fail(size_t Start, uint32_t Line, const char* Why);

  std::string_view FText;
  size_t FMaxIdentifier;
  size_t FPos;
  uint32_t FLine;
};

// Whether `c` may stand in an identifier after its first letter.
inline bool IsMibNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
inline bool IsMibLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
