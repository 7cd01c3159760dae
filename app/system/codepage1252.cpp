/*
 * Converts text between code page 1252, Unicode characters and UTF-8, and tells which octets or
 * characters need special handling. HighRow serves both directions: Cp1252ToUnicode indexes it and
 * Cp1252FromUnicode searches it, so the two agree on every octet. The string conversions go
 * character by character through these two. No state is kept between calls, but LocaleTextToCp1252
 * depends on the C locale in force.
 */
#include "app/system/codepage1252.h"

#include <algorithm>
#include <array>
#include <cwchar>

namespace {

// Octets 0x80..0x9F; everything else is Latin-1. The undefined octets hold their own value.
constexpr std::array<char16_t, 32> HighRow = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

}  // namespace

// 0x80 gives HighRow[0], U+20AC, while 0xE9 lies outside the row and gives U+00E9.
char16_t Cp1252ToUnicode(unsigned char Octet) { return Octet >= 0x80 && Octet < 0xA0 ? HighRow[Octet - 0x80] : Octet; }

// False for the five octets that HighRow maps to themselves; they still convert, both ways.
bool Cp1252Defined(unsigned char Octet) {
  return Octet != 0x81 && Octet != 0x8D && Octet != 0x8F && Octet != 0x90 && Octet != 0x9D;
}

std::optional<char> Cp1252FromUnicode(char32_t Character) {
  if (Character < 0x80 || (Character >= 0xA0 && Character <= 0xFF)) return static_cast<char>(Character);
  // U+20AC is found at index 0 and gives 0x80. U+0085 is in neither range nor table, so it has no
  // octet. The comparison uses the full character, so one beyond U+FFFF cannot match by its low
  // bits.
  const auto found = std::find(HighRow.begin(), HighRow.end(), Character);
  if (found == HighRow.end()) return std::nullopt;
  return static_cast<char>(0x80 + (found - HighRow.begin()));
}

void AppendUtf8(std::string& Out, char32_t Character) {
  const char32_t c = Character;
  if (c < 0x80) {
    Out += static_cast<char>(c);
  } else if (c < 0x800) {
    Out += static_cast<char>(0xC0 | (c >> 6));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6.
    Out += static_cast<char>(0xE0 | (c >> 12));
    Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (c >> 18));
    Out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// True only for valid UTF-8 with at least one character beyond ASCII; empty or plain ASCII text
// gives false.
bool IsUtf8Text(std::string_view Text) {
  bool beyondAscii = false;
  for (size_t i = 0; i < Text.size();) {
    const auto lead = static_cast<unsigned char>(Text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    beyondAscii = true;
    // The sequence's length and the range its second octet must lie in (RFC 3629 section 4), which
    // keeps out overlong forms, surrogates and characters beyond U+10FFFF.
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // E0 80 80 would be an overlong form and ED A0 80 a surrogate; both fail on the second
      // octet.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > Text.size()) return false;
    const auto second = static_cast<unsigned char>(Text[i + 1]);
    if (second < low || second > high) return false;
    for (size_t k = 2; k < length; ++k)
      if ((static_cast<unsigned char>(Text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return beyondAscii;
}

// Text must be valid UTF-8 and At the start of a character inside it, as nothing is checked here;
// At ends up after that character.
char32_t DecodeUtf8(std::string_view Text, size_t& At) {
  const auto lead = static_cast<unsigned char>(Text[At++]);
  if (lead < 0x80) return lead;
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 more octets. E2 82 AC
  // gives 2, then 0x82, then 0x20AC.
  char32_t c = lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) c = c << 6 | (static_cast<unsigned char>(Text[At++]) & 0x3F);
  return c;
}

std::string Cp1252ToUtf8(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (const char octet : Text) AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(octet)));
  return out;
}

// Line feed and carriage return count as acting too; of the characters below 0x20 only the tab
// does not.
bool ActsOnTerminal(char16_t Character) {
  return (Character < 0x20 && Character != '\t') || (Character >= 0x7F && Character < 0xA0);
}

void AppendHexEscape(std::string& Out, unsigned char Octet) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  Out += "\\x";
  Out += Hex[Octet >> 4];
  Out += Hex[Octet & 15];
}

std::string LocaleTextToCp1252(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  std::mbstate_t state{};
  size_t at = 0;
  while (at < Text.size()) {
    wchar_t character = 0;
    const size_t used = std::mbrtowc(&character, Text.data() + at, Text.size() - at, &state);
    // -1 is an invalid sequence, -2 one cut off by the end of the text.
    if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
      // Not decodable here: keep the byte and start afresh after it.
      out += Text[at++];
      state = std::mbstate_t{};
      continue;
    }
    out += Cp1252FromUnicode(static_cast<char32_t>(character)).value_or('?');
    // A NUL is reported as 0 octets used, so it is stepped over by hand; otherwise the loop would
    // never advance.
    at += used == 0 ? 1 : used;
  }
  return out;
}
