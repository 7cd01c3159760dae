// Builds version-information blocks in the VS_VERSIONINFO layout: the build embeds one in the
// executable, and tests build their own (other tables, missing keys, damaged lengths).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One entry of a string table.
struct TVersionString {
  std::u16string Key;
  std::u16string Value;
};

// A string table, named by eight hex digits: language then code page ("080904E4").
struct TVersionStringTable {
  std::u16string Name;
  std::vector<TVersionString> Strings;
};

// A four-part version number as VS_FIXEDFILEINFO stores it (2.0.1.5).
struct TFourPartVersion {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;
};

// A language and code page pair of the "Translation" entry (0x0809, 0x04E4).
struct TVersionTranslation {
  uint16_t Language = 0;
  uint16_t CodePage = 0;
};

struct TVersionBlockContent {
  TFourPartVersion FileVersion;
  TFourPartVersion ProductVersion;
  std::vector<TVersionStringTable> StringTables;
  std::vector<TVersionTranslation> Translations;
};

// Node types of the wType field.
constexpr uint16_t VersionBinaryValue = 0;
constexpr uint16_t VersionTextValue = 1;

// One node: wLength, wValueLength, wType, the zero-terminated UTF-16 key, padding to a 32-bit
// boundary, the value, padding, then the children (each child already a whole node; the padding
// between children is added here). wLength counts everything up to the end of the last child.
// ValueLength is stored as given: words for text values, bytes for binary ones.
std::string VersionNode(std::u16string_view Key, uint16_t ValueLength, uint16_t Type, std::string_view Value,
                        const std::vector<std::string>& Children);

// A whole VS_VERSIONINFO block: the fixed file information (file and product versions, an
// application for 32-bit Windows), "StringFileInfo" with the tables in order, and "VarFileInfo"
// with one "Translation" entry when Translations is not empty. Text values are stored with their
// terminating zero, which wValueLength counts.
std::string BuildVersionBlock(const TVersionBlockContent& Content);
