// What the user looks for in the pane: a text typed in a find or filter box, matched against the
// pane's lines as the pane shows them: code page 1252 octets, or UTF-8 text (displaytext.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/panelines.h"

class TTextMatch {
 public:
  // Needle as typed. A control picture (U+2400..U+241F, U+2421) stands for the control the pane
  // shows by it. A character code page 1252 lacks can be in no line read by it, only in UTF-8
  // lines. Without MatchCase, letters match whatever their case (ASCII and the code page's
  // accented letters, in either kind of line).
  TTextMatch(std::u16string_view Needle, bool MatchCase);

  // Whether nothing was typed.
  bool Empty() const { return FEmpty; }
  // The needle's length in Line's octets (a code page 1252 line shows one character an octet).
  size_t LengthIn(std::string_view Line) const;

  // The first place at or after From where the needle starts in Line.
  std::optional<size_t> FindIn(std::string_view Line, size_t From = 0) const;
  // The last place before Before where the needle starts in Line.
  std::optional<size_t> FindLastIn(std::string_view Line, size_t Before) const;

 private:
  bool Matches(std::string_view Line, size_t At) const;
  // The same in a UTF-8 line, at the start of a character.
  bool MatchesUtf8(std::string_view Line, size_t At) const;

  std::string FNeedle;         // folded unless MatchCase
  std::u32string FCharacters;  // the same characters for UTF-8 lines
  size_t FUtf8Length = 0;      // their octets in UTF-8
  bool FMatchCase;
  bool FEmpty;
  bool FImpossible = false;  // the needle holds a character no code page 1252 line can hold
};

// The next place of Match in Lines from From, forward (starting at From or after) or backward
// (starting before From), going round the end of the text to its other end once; nothing when the
// needle is nowhere, or is empty.
std::optional<TPanePlace> FindInPane(const TPaneLines& Lines, const TTextMatch& Match, TPanePlace From, bool Forward);
