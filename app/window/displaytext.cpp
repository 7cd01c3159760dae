/*
 * Turns 8-bit lines into UTF-16 and maps columns between octets and UTF-16 units. Convert decides
 * for a whole line whether it is UTF-8 or code page 1252, and the display and clipboard texts
 * differ only in the character functions passed to it. The column functions decide the same way,
 * and their results fit both texts because each display replacement takes one unit, as does the
 * character it replaces.
 */
#include "app/window/displaytext.h"

#include <algorithm>

#include "app/system/codepage1252.h"

namespace {

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacement = 0xFFFD;
constexpr char32_t kSoftHyphen = 0xAD;

void AppendUtf16(std::u16string& Out, char32_t Character) {
  if (Character < 0x10000) {
    Out += static_cast<char16_t>(Character);
  } else {
    // Characters from 0x10000 up need a surrogate pair. U+1F600 leaves 0xF600, whose upper bits
    // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    Out += static_cast<char16_t>(0xD800 + ((Character - 0x10000) >> 10));
    Out += static_cast<char16_t>(0xDC00 + ((Character - 0x10000) & 0x3FF));
  }
}

size_t Utf16Units(char32_t Character) { return Character < 0x10000 ? 1 : 2; }

char32_t DisplayCharacter(char32_t Character) {
  if (Character == '\t') return Character;
  // A carriage return, 0x0D, becomes U+240D. TAB has to be let through before this test, as it is
  // below 0x20 too.
  if (Character < 0x20) return kControlPictures + Character;
  if (Character == 0x7F) return kDeletePicture;
  if (Character >= 0x80 && Character < 0xA0) return kReplacement;
  if (Character == kSoftHyphen) return u'-';
  return Character;
}

char32_t DisplayOctet(unsigned char Octet) {
  return Cp1252Defined(Octet) ? DisplayCharacter(Cp1252ToUnicode(Octet)) : kReplacement;
}

// Text's characters, each through Show: octet by octet from code page 1252, or UTF-8's characters.
template <typename TShowOctet, typename TShowCharacter>
std::u16string Convert(std::string_view Text, TShowOctet ShowOctet, TShowCharacter ShowCharacter) {
  std::u16string result;
  if (!IsUtf8Text(Text)) {
    // In code page 1252 each octet gives exactly one unit, so the length is known beforehand and
    // the units are written in place.
    result.resize(Text.size());
    char16_t* out = result.data();
    for (const char c : Text) *out++ = static_cast<char16_t>(ShowOctet(static_cast<unsigned char>(c)));
    return result;
  }
  // The octet count is enough room: UTF-8 spends one to three octets on a one-unit character and
  // four on a pair.
  result.reserve(Text.size());
  for (size_t at = 0; at < Text.size();) AppendUtf16(result, ShowCharacter(DecodeUtf8(Text, at)));
  return result;
}

char32_t UnicodeOctet(unsigned char Octet) { return Cp1252ToUnicode(Octet); }
char32_t SameCharacter(char32_t Character) { return Character; }

}  // namespace

std::u16string DisplayText16(std::string_view Text) { return Convert(Text, DisplayOctet, DisplayCharacter); }

std::u16string UnicodeText16(std::string_view Text) { return Convert(Text, UnicodeOctet, SameCharacter); }

size_t DisplayColumn(std::string_view Line, size_t OctetColumn) {
  OctetColumn = std::min(OctetColumn, Line.size());
  if (!IsUtf8Text(Line)) return OctetColumn;
  size_t units = 0;
  // DecodeUtf8 moves at past the character it reads, so a column inside a character counts all of
  // it: column 1 in a two-octet character gives 1 unit.
  for (size_t at = 0; at < OctetColumn;) units += Utf16Units(DecodeUtf8(Line, at));
  return units;
}

size_t OctetColumn(std::string_view Line, size_t DisplayColumn) {
  if (!IsUtf8Text(Line)) return std::min(DisplayColumn, Line.size());
  size_t at = 0;
  // A column between the two units of a pair likewise moves to the character's end: display column
  // 1 before a four-octet character at the line's start gives octet 4.
  for (size_t units = 0; at < Line.size() && units < DisplayColumn;) {
    size_t next = at;
    units += Utf16Units(DecodeUtf8(Line, next));
    at = next;
  }
  return at;
}

std::u16string UnicodeBetween(const TPaneLines& Lines, TPanePlace From, TPanePlace To) {
  std::u16string text;
  if (Lines.Count() == 0) return text;
  const int32_t last = std::min(To.Line, Lines.Count() - 1);
  for (int32_t line = std::max(From.Line, 0); line <= last; ++line) {
    const std::string& whole = Lines.Strings(line);
    const std::u16string shown = UnicodeText16(whole);
    const size_t start = line == From.Line ? DisplayColumn(whole, From.Column) : 0;
    const size_t end = line == To.Line ? DisplayColumn(whole, To.Column) : shown.size();
    // When To lies before From on the same line, the length is 0; the bare subtraction would wrap
    // around and take the rest of the line.
    text += shown.substr(start, end > start ? end - start : 0);
    if (line < To.Line) text += u"\r\n";
  }
  return text;
}

std::u16string DisplayLines16(const std::vector<std::string>& Lines, std::u16string_view LineBreak) {
  std::u16string text;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i > 0) text += LineBreak;
    text += DisplayText16(Lines[i]);
  }
  return text;
}
