/*
 * Converts 8-bit text to Qt strings one octet at a time, so a result has exactly as many
 * characters as its input has octets. Both conversions share one loop and differ only in the
 * mapping given to it as a template argument.
 */
#include "ansitext.h"

#include "app/codepage1252.h"

namespace {

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacement = 0xFFFD;
constexpr unsigned char kSoftHyphen = 0xAD;  // Qt draws nothing for it outside a line break

char16_t DisplayChar(unsigned char octet) {
  if (octet == '\t') return u'\t';
  // Octet 0x01 becomes U+2401, a visible sign in place of a control character.
  if (octet < 0x20) return static_cast<char16_t>(kControlPictures + octet);
  if (octet == 0x7F) return kDeletePicture;
  if (octet == kSoftHyphen) return u'-';
  return Cp1252Defined(octet) ? Cp1252ToUnicode(octet) : kReplacement;
}

template <char16_t (*Convert)(unsigned char)>
QString ConvertOctets(const std::string& text) {
  QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = result.data();
  for (const char c : text) *out++ = QChar(Convert(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

QString AnsiToUnicode(const std::string& text) { return ConvertOctets<Cp1252ToUnicode>(text); }

QString AnsiToDisplay(const std::string& text) { return ConvertOctets<DisplayChar>(text); }
