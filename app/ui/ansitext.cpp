#include "ansitext.h"

namespace {

// Code page 1252 at 0x80..0x9F; 0 marks the octets it leaves undefined.
constexpr char16_t kHighRow[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacement = 0xFFFD;

// 0 for an undefined octet; everything outside 0x80..0x9F is Latin-1 in code page 1252.
char16_t Cp1252(unsigned char octet) { return octet >= 0x80 && octet < 0xA0 ? kHighRow[octet - 0x80] : octet; }

char16_t UnicodeChar(unsigned char octet) {
  const char16_t mapped = Cp1252(octet);
  return mapped || octet == 0 ? mapped : octet;
}

char16_t DisplayChar(unsigned char octet) {
  if (octet == '\t') return u'\t';
  if (octet < 0x20) return static_cast<char16_t>(kControlPictures + octet);
  if (octet == 0x7F) return kDeletePicture;
  const char16_t mapped = Cp1252(octet);
  return mapped ? mapped : kReplacement;
}

template <char16_t (*Convert)(unsigned char)>
QString ConvertOctets(const std::string& text) {
  QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = result.data();
  for (const char c : text) *out++ = QChar(Convert(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

QString AnsiToUnicode(const std::string& text) { return ConvertOctets<UnicodeChar>(text); }

QString AnsiToDisplay(const std::string& text) { return ConvertOctets<DisplayChar>(text); }
