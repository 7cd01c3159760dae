#include "app/window/displaytext.h"

#include "app/system/codepage1252.h"

namespace {

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacement = 0xFFFD;
constexpr unsigned char kSoftHyphen = 0xAD;

template <char16_t (*Convert)(unsigned char)>
std::u16string ConvertOctets(const std::string& Text) {
  std::u16string result(Text.size(), u'\0');
  char16_t* out = result.data();
  for (const char c : Text) *out++ = Convert(static_cast<unsigned char>(c));
  return result;
}

char16_t DisplayChar(unsigned char Octet) {
  if (Octet == '\t') return u'\t';
  if (Octet < 0x20) return static_cast<char16_t>(kControlPictures + Octet);
  if (Octet == 0x7F) return kDeletePicture;
  if (Octet == kSoftHyphen) return u'-';
  return Cp1252Defined(Octet) ? Cp1252ToUnicode(Octet) : kReplacement;
}

}  // namespace

std::u16string Cp1252ToDisplay16(const std::string& Text) { return ConvertOctets<DisplayChar>(Text); }

std::u16string Cp1252ToUnicode16(const std::string& Text) { return ConvertOctets<Cp1252ToUnicode>(Text); }

std::u16string DisplayLines16(const std::vector<std::string>& Lines, std::u16string_view LineBreak) {
  std::u16string text;
  for (size_t i = 0; i < Lines.size(); ++i) {
    if (i > 0) text += LineBreak;
    text += Cp1252ToDisplay16(Lines[i]);
  }
  return text;
}
