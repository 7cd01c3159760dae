/*
 * Finds a typed needle in pane lines held as code page 1252 octets or as UTF-8. The constructor
 * prepares the needle once in both forms, folding it unless case counts, and each search picks the
 * form by testing the line. FindIn tries the start places upwards and FindLastIn downwards, while
 * FindInPane walks the lines round the pane and passes them the column to begin from.
 */
#include "app/window/textmatch.h"

#include <algorithm>
#include <array>

#include "app/system/codepage1252.h"

namespace {

constexpr char16_t FirstControlPicture = 0x2400;
constexpr char16_t DeletePicture = 0x2421;

// Each octet's lower-case form: ASCII, and the code page's letters whose other case it also holds.
constexpr std::array<unsigned char, 256> FoldTable = [] {
  std::array<unsigned char, 256> table{};
  // Octets without a case pair map to themselves, so digits, signs and controls compare as they
  // are.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 0x20);
  for (int c = 0xC0; c <= 0xDE; ++c)
    if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 0x20);  // not the multiplication sign
  table[0x8A] = 0x9A;                                                // S caron
  table[0x8C] = 0x9C;                                                // OE
  table[0x8E] = 0x9E;                                                // Z caron
  table[0x9F] = 0xFF;                                                // Y diaeresis
  return table;
}();

// The cast keeps the index within 0..255 where plain char is signed.
unsigned char Fold(char Octet) { return FoldTable[static_cast<unsigned char>(Octet)]; }

// The same folding for the characters of UTF-8 text.
char32_t FoldCharacter(char32_t Character) {
  if ((Character >= 'A' && Character <= 'Z') || (Character >= 0xC0 && Character <= 0xDE && Character != 0xD7))
    return Character + 0x20;
  if (Character == 0x152 || Character == 0x160 || Character == 0x17D) return Character + 1;  // OE, S and Z caron
  if (Character == 0x178) return 0xFF;                                                       // Y diaeresis
  return Character;
}

// Whether the octet at At starts a UTF-8 character.
bool StartsCharacter(std::string_view Line, size_t At) { return (static_cast<unsigned char>(Line[At]) & 0xC0) != 0x80; }

}  // namespace

TTextMatch::TTextMatch(std::u16string_view Needle, bool MatchCase) : FMatchCase(MatchCase), FEmpty(Needle.empty()) {
  for (size_t i = 0; i < Needle.size(); ++i) {
    char32_t c = Needle[i];
    // U+1F600 arrives as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 gives 0x1F600, and ++i steps
    // over the second half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < Needle.size())  // a surrogate pair
      c = 0x10000 + ((c - 0xD800) << 10) + (Needle[++i] - 0xDC00);
    if (c >= FirstControlPicture && c < FirstControlPicture + 0x20)
      c -= FirstControlPicture;
    else if (c == DeletePicture)
      c = 0x7F;
    std::string utf8;
    AppendUtf8(utf8, c);
    // Counted before folding, yet right for either case, as both forms of a folded letter take
    // equally many octets in UTF-8.
    FUtf8Length += utf8.size();
    FCharacters += MatchCase ? c : FoldCharacter(c);
    const std::optional<char> octet = c < 0x80 ? std::optional<char>(static_cast<char>(c)) : Cp1252FromUnicode(c);
    if (!octet)
      FImpossible = true;
    else
      FNeedle += MatchCase ? *octet : static_cast<char>(Fold(*octet));
  }
}

size_t TTextMatch::LengthIn(std::string_view Line) const { return IsUtf8Text(Line) ? FUtf8Length : FNeedle.size(); }

// DecodeUtf8 moves At past the character it reads, hence the end check on every round.
bool TTextMatch::MatchesUtf8(std::string_view Line, size_t At) const {
  for (const char32_t wanted : FCharacters) {
    if (At >= Line.size()) return false;
    const char32_t c = DecodeUtf8(Line, At);
    if ((FMatchCase ? c : FoldCharacter(c)) != wanted) return false;
  }
  return true;
}

// Reads without a bounds check: the caller must ensure that At + FNeedle.size() <= Line.size().
bool TTextMatch::Matches(std::string_view Line, size_t At) const {
  for (size_t i = 0; i < FNeedle.size(); ++i) {
    const char c = Line[At + i];
    if ((FMatchCase ? c : static_cast<char>(Fold(c))) != FNeedle[i]) return false;
  }
  return true;
}

std::optional<size_t> TTextMatch::FindIn(std::string_view Line, size_t From) const {
  if (FEmpty) return std::nullopt;
  if (IsUtf8Text(Line)) {
    for (size_t at = From; at + FUtf8Length <= Line.size(); ++at)
      if (StartsCharacter(Line, at) && MatchesUtf8(Line, at)) return at;
    return std::nullopt;
  }
  // When FImpossible is set, FNeedle lacks the characters that had no octet and could match text
  // that was not typed, so it must not be searched for.
  if (FImpossible || Line.size() < FNeedle.size()) return std::nullopt;
  for (size_t at = From; at + FNeedle.size() <= Line.size(); ++at)
    if (Matches(Line, at)) return at;
  return std::nullopt;
}

std::optional<size_t> TTextMatch::FindLastIn(std::string_view Line, size_t Before) const {
  if (FEmpty) return std::nullopt;
  if (IsUtf8Text(Line)) {
    if (Line.size() < FUtf8Length) return std::nullopt;
    // at is lowered before use, so the first place tried is one below the bound: a line of 10
    // octets and a needle of 3 give at most 8, hence place 7. The size check above keeps the
    // subtraction from wrapping.
    for (size_t at = std::min(Before, Line.size() - FUtf8Length + 1); at-- > 0;)
      if (StartsCharacter(Line, at) && MatchesUtf8(Line, at)) return at;
    return std::nullopt;
  }
  if (FImpossible || Line.size() < FNeedle.size()) return std::nullopt;
  for (size_t at = std::min(Before, Line.size() - FNeedle.size() + 1); at-- > 0;)
    if (Matches(Line, at)) return at;
  return std::nullopt;
}

std::optional<TPanePlace> FindInPane(const TPaneLines& Lines, const TTextMatch& Match, TPanePlace From, bool Forward) {
  const int32_t count = Lines.Count();
  if (Match.Empty() || count == 0) return std::nullopt;
  const int32_t start = std::clamp<int32_t>(From.Line, 0, count - 1);
  // Every line once from the start line on, then the start line again: round the end, only the
  // part not searched first can hold a match.
  for (int32_t step = 0; step <= count; ++step) {
    const int32_t line = Forward ? (start + step) % count : ((start - step) % count + count) % count;
    const std::string& text = Lines.Strings(line);
    std::optional<size_t> at;
    if (Forward)
      at = Match.FindIn(text, step == 0 ? From.Column : 0);
    else
      at = Match.FindLastIn(text, step == 0 ? From.Column : text.size() + 1);
    if (at) return TPanePlace{line, *at};
  }
  return std::nullopt;
}
