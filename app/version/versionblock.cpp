/*
 * Builds a version block from the inside out: strings become nodes, which become the children of
 * table nodes, and so on up to the root. This order is needed because a node's length is known
 * only once its children are complete. Each node is a plain byte string, with numbers stored low
 * byte first, and a parent copies its children in unchanged.
 */
#include "app/version/versionblock.h"

#include <stdexcept>

namespace {

constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t FixedInfoStructVersion = 0x00010000;
constexpr uint32_t FileFlagsMask = 0x3F;
constexpr uint32_t FileOsNtWindows32 = 0x00040004;
constexpr uint32_t FileTypeApplication = 1;

void AppendWord(std::string& Out, uint16_t Value) {
  Out += static_cast<char>(Value & 0xFF);
  Out += static_cast<char>(Value >> 8);
}

// The low word goes first, so 0xFEEF04BD is stored as BD 04 EF FE.
void AppendDword(std::string& Out, uint32_t Value) {
  AppendWord(Out, static_cast<uint16_t>(Value & 0xFFFF));
  AppendWord(Out, static_cast<uint16_t>(Value >> 16));
}

void AlignToDword(std::string& Out) {
  while (Out.size() % 4 != 0) Out += '\0';
}

std::string Utf16Bytes(std::u16string_view Text) {
  std::string out;
  for (char16_t unit : Text) AppendWord(out, unit);
  return out;
}

std::string FixedFileInfo(const TVersionBlockContent& Content) {
  std::string out;
  const auto high = [](const TFourPartVersion& V) { return uint32_t{V.Major} << 16 | V.Minor; };
  const auto low = [](const TFourPartVersion& V) { return uint32_t{V.Release} << 16 | V.Build; };
  // The order is that of VS_FIXEDFILEINFO: 13 fields of 4 bytes, 52 bytes in all.
  for (uint32_t field :
       {FixedInfoSignature, FixedInfoStructVersion, high(Content.FileVersion), low(Content.FileVersion),
        high(Content.ProductVersion), low(Content.ProductVersion), FileFlagsMask, uint32_t{0}, FileOsNtWindows32,
        FileTypeApplication, uint32_t{0}, uint32_t{0}, uint32_t{0}}) {
    AppendDword(out, field);
  }
  return out;
}

std::string TextNode(std::u16string_view Key, std::u16string_view Value) {
  // The zero is added before counting, so "1.0" has a length of 4 words, and an empty value a
  // length of 1.
  const std::u16string withZero = std::u16string(Value) + u'\0';
  return VersionNode(Key, static_cast<uint16_t>(withZero.size()), VersionTextValue, Utf16Bytes(withZero), {});
}

}  // namespace

std::string VersionNode(std::u16string_view Key, uint16_t ValueLength, uint16_t Type, std::string_view Value,
                        const std::vector<std::string>& Children) {
  std::string body = Utf16Bytes(Key);
  AppendWord(body, 0);
  // The header is six bytes, so the key starts two bytes short of a 32-bit boundary.
  std::string node(6, '\0');
  node += body;
  // The header counts towards the alignment: the key "Translation" takes 24 bytes with its zero,
  // and 6 + 24 = 30 is padded to 32.
  AlignToDword(node);
  node += Value;
  for (const std::string& child : Children) {
    // A child has aligned its parts from its own start, so they stay aligned only if it begins on
    // a 4-byte boundary. Padding before it, not after, keeps the last child's end the node's end.
    AlignToDword(node);
    node += child;
  }
  // Must come before the cast below, which would cut a longer length to its low 16 bits.
  if (node.size() > 0xFFFF) throw std::length_error("version block node longer than 65535 bytes");
  std::string header;
  AppendWord(header, static_cast<uint16_t>(node.size()));
  AppendWord(header, ValueLength);
  AppendWord(header, Type);
  node.replace(0, header.size(), header);
  return node;
}

std::string BuildVersionBlock(const TVersionBlockContent& Content) {
  std::vector<std::string> tables;
  for (const TVersionStringTable& table : Content.StringTables) {
    std::vector<std::string> strings;
    for (const TVersionString& entry : table.Strings) strings.push_back(TextNode(entry.Key, entry.Value));
    tables.push_back(VersionNode(table.Name, 0, VersionTextValue, {}, strings));
  }
  std::vector<std::string> children{VersionNode(u"StringFileInfo", 0, VersionTextValue, {}, tables)};
  if (!Content.Translations.empty()) {
    std::string pairs;
    for (const TVersionTranslation& t : Content.Translations) {
      AppendWord(pairs, t.Language);
      AppendWord(pairs, t.CodePage);
    }
    const std::string translation =
        VersionNode(u"Translation", static_cast<uint16_t>(pairs.size()), VersionBinaryValue, pairs, {});
    children.push_back(VersionNode(u"VarFileInfo", 0, VersionTextValue, {}, {translation}));
  }
  const std::string fixed = FixedFileInfo(Content);
  return VersionNode(u"VS_VERSION_INFO", static_cast<uint16_t>(fixed.size()), VersionBinaryValue, fixed, children);
}
