// The version block builder and VerQueryValueA's walk of blocks, whole and damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "app/version/versionblock.h"
#include "app/version/versioninfo.h"
#include "app/version/versionsection.h"
#include "versionbytes.h"

namespace {

// A block in a buffer laid out as GetFileVersionInfoA leaves it, with queries that check every
// answer lies inside the buffer.
class TLoadedBlock {
 public:
  // The vector starts as zeros, so the bytes after the copied block are zero, as they are after a
  // real read. The block's length word is not checked here, which lets tests load damaged blocks.
  explicit TLoadedBlock(const std::string& block)
      : FBuffer(VersionInfoBufferSize(static_cast<uint32_t>(block.size()))) {
    std::memcpy(FBuffer.data(), block.data(), block.size());
  }

  // The 8-bit text under Path, or nothing when the query fails.
  std::optional<std::string> Text(const std::string& path) {
    // The reported length counts the closing zero, so even an empty text has length 1. The string
    // returned ends at its first zero.
    const auto answer = Query(path);
    if (!answer) return std::nullopt;
    const auto [data, length] = *answer;
    EXPECT_GE(length, 1u);
    EXPECT_EQ(data[length - 1], '\0');
    return std::string(data, std::strlen(data));
  }

  // The binary value under Path, or nothing when the query fails.
  std::optional<std::string> Binary(const std::string& path) {
    // Takes the reported length as it is and expects no closing zero, so it also suits text paths
    // in damaged blocks.
    const auto answer = Query(path);
    if (!answer) return std::nullopt;
    return std::string(answer->first, answer->second);
  }

  // For tests that call VerQueryValueA themselves to hold on to the raw pointer.
  void* Data() { return FBuffer.data(); }

 private:
  // Both Text and Binary go through here, so the bounds check runs on every successful query.
  // Tests that ignore the answers depend on that.
  std::optional<std::pair<const char*, uint32_t>> Query(const std::string& path) {
    void* buffer = nullptr;
    uint32_t length = 0;
    if (VerQueryValueA(FBuffer.data(), path, buffer, length) == 0) return std::nullopt;
    const char* begin = FBuffer.data();
    const char* data = static_cast<const char*>(buffer);
    EXPECT_TRUE(data >= begin && length <= static_cast<size_t>(begin + FBuffer.size() - data)) << path;
    return std::make_pair(data, length);
  }

  // Never resized after construction, so pointers handed out by queries stay valid as long as the
  // object lives.
  std::vector<char> FBuffer;
};

TEST(VersionBlock, LayoutIsVsVersionInfo) {
  const TVersionBlockContent content{{2, 0, 1, 5}, {1, 2, 3, 4}, {{u"080904E4", {{u"A", u"b"}}}}, {{0x0809, 0x04E4}}};
  // A node's length covers its header, key, padding, value and children. The string takes 6 + 4 +
  // 2 + 4 = 16, its table 24 + 16 = 40 and StringFileInfo 36 + 40 = 76. VarFileInfo takes 32 + 36
  // = 68, and the root 40 + 52 + 76 + 68 = 236.
  const std::string expected =
      W({236, 52, 0}) + Key("VS_VERSION_INFO") + Pad(2) +  // root: wLength, wValueLength, wType (binary)
      D({0xFEEF04BD, 0x00010000,                           // signature, structure version 1.0
         0x00020000, 0x00010005,                           // file version 2.0 . 1.5
         0x00010002, 0x00030004,                           // product version 1.2 . 3.4
         0x3F, 0, 0x00040004, 1, 0,                        // flags mask, flags, VOS_NT_WINDOWS32, VFT_APP, subtype
         0, 0}) +                                          // file date
      W({76, 0, 1}) +
      Key("StringFileInfo") +                            // 36 bytes: already aligned
      W({40, 0, 1}) + Key("080904E4") +                  // string table
      W({16, 2, 1}) + Key("A") + Pad(2) + W({'b', 0}) +  // one string, value counted in words with its zero
      W({68, 0, 1}) + Key("VarFileInfo") + Pad(2) +      //
      W({36, 4, 0}) + Key("Translation") + Pad(2) +      // value counted in bytes
      W({0x0809, 0x04E4});                               // English (United Kingdom), code page 1252
  EXPECT_EQ(BuildVersionBlock(content), expected);
}

TEST(VersionBlock, RefusesNodesLongerThanSixteenBits) {
  // 40000 characters are 80000 bytes, more than the 65535 a node's length can hold, although their
  // count in words would still fit in 16 bits.
  const TVersionBlockContent content{{}, {}, {{u"080904E4", {{u"Comments", std::u16string(40000, u'x')}}}}, {}};
  EXPECT_THROW(BuildVersionBlock(content), std::length_error);
}

// The two tables give FileVersion different values, so an answer shows which table it came from.
TVersionBlockContent TwoTables() {
  return {
      {2, 0, 1, 5},
      {1, 0, 0, 0},
      {{u"080904E4", {{u"FileVersion", u"2.0.1.5"}, {u"InternalName", u""}, {u"LegalCopyright", u"\u00A9 2014 Maker"}}},
       {u"040904B0", {{u"FileVersion", u"9.9"}}}},
      {{0x0809, 0x04E4}}};
}

TEST(VerQueryValue, FindsStringsByPath) {
  TLoadedBlock block(BuildVersionBlock(TwoTables()));
  // An empty Expected means the query must fail, while "" means the string is there without text,
  // as InternalName is. Keys must match whole: FileVersio finds nothing, and neither does a path
  // that goes on below a string.
  const struct {
    std::string Path;
    std::optional<std::string> Expected;
  } cases[] = {
      {"\\StringFileInfo\\080904E4\\FileVersion", "2.0.1.5"},
      {"\\stringfileinfo\\080904e4\\FILEVERSION", "2.0.1.5"},  // keys compare without ASCII case
      {"StringFileInfo\\080904E4\\FileVersion", "2.0.1.5"},
      {"\\StringFileInfo\\040904B0\\FileVersion", "9.9"},
      {"\\StringFileInfo\\080904E4\\InternalName", ""},
      {"\\StringFileInfo\\080904E4\\LegalCopyright", "\xA9 2014 Maker"},
      {"\\StringFileInfo\\080904E4\\FileDate", std::nullopt},
      {"\\StringFileInfo\\080904E4\\FileVersio", std::nullopt},
      {"\\StringFileInfo\\080904E4\\FileVersion\\More", std::nullopt},
      {"\\StringFileInfo\\080904E5\\FileVersion", std::nullopt},
      {"\\VarFileInfo\\080904E4\\FileVersion", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(block.Text(c.Path), c.Expected) << c.Path;
}

TEST(VerQueryValue, GivesFixedInfoAndTranslationAsBinary) {
  TLoadedBlock block(BuildVersionBlock(TwoTables()));
  const auto fixed = block.Binary("\\");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(*fixed, D({0xFEEF04BD, 0x00010000, 0x00020000, 0x00010005, 0x00010000, 0,  // versions 2.0.1.5, 1.0.0.0
                       0x3F, 0, 0x00040004, 1, 0, 0, 0}));
  EXPECT_EQ(block.Binary("\\VarFileInfo\\Translation"), W({0x0809, 0x04E4}));
  EXPECT_EQ(block.Binary("\\VarFileInfo"), std::nullopt);  // a node without a value
}

TEST(VerQueryValue, ConvertsTextToCodePage1252) {
  // A character without an octet in the code page becomes one question mark. U+0080 is among them,
  // because octet 0x80 belongs to the euro sign; the five undefined octets, by contrast, pass
  // through with their own numbers.
  const struct {
    std::u16string Value;
    std::string Expected;
  } cases[] = {
      {u"caf\u00E9 \u00FF", "caf\xE9 \xFF"},
      {u"\u20AC\u201A\u2122\u0178", "\x80\x82\x99\x9F"},            // the octets 0x80..0x9F that 1252 fills
      {u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // the five it leaves undefined
      {u"\u0080\u0100\u4E2D", "???"},
      {u"\U0001F600!", "?!"},             // a surrogate pair is one character
      {u"\xD800x\xDC00", "?x?"},          // lone surrogates
      {std::u16string(u"a\0b", 3), "a"},  // the text ends at its first zero
  };
  for (const auto& c : cases) {
    TLoadedBlock block(BuildVersionBlock({{}, {}, {{u"080904E4", {{u"Comments", c.Value}}}}, {}}));
    EXPECT_EQ(block.Text("\\StringFileInfo\\080904E4\\Comments"), c.Expected);
  }
}

TEST(VerQueryValue, EarlierTextsStayValidAfterLaterQueries) {
  TLoadedBlock block(BuildVersionBlock(TwoTables()));
  void* first = nullptr;
  uint32_t length = 0;
  ASSERT_NE(VerQueryValueA(block.Data(), "\\StringFileInfo\\080904E4\\FileVersion", first, length), 0);
  // The last path repeats the first query, so asking for the same string again must not spoil the
  // earlier answer either.
  for (const char* path : {"\\StringFileInfo\\080904E4\\InternalName", "\\StringFileInfo\\080904E4\\LegalCopyright",
                           "\\StringFileInfo\\040904B0\\FileVersion", "\\StringFileInfo\\080904E4\\FileVersion"}) {
    block.Text(path);
  }
  EXPECT_STREQ(static_cast<const char*>(first), "2.0.1.5");
  // Seven characters and the closing zero.
  EXPECT_EQ(length, 8u);
}

// FileVersion comes before FileDate, so damage to the date leaves the version within reach of the
// walk. The date's closing zero is the last word of the block, which the damage test overwrites
// through good.size() - 2.
std::string DateAndVersionBlock() {
  return BuildVersionBlock({{}, {}, {{u"080904E4", {{u"FileVersion", u"2.0.1.5"}, {u"FileDate", u"2014-01-24"}}}}, {}});
}

TEST(VerQueryValue, DamagedNodesEndTheSearchWithoutReadingPastThem) {
  const std::string good = DateAndVersionBlock();
  // These offsets point at a node's length word; the word 2 bytes further on is its value length.
  const size_t date = NodeOffset(good, "FileDate");
  const size_t version = NodeOffset(good, "FileVersion");
  const size_t strings = NodeOffset(good, "StringFileInfo");
  // A bad node length ends the walk there: damage at the date hides only the date, while a zero at
  // the version hides both. A length of 6 + 4 leaves room for the header and two characters of the
  // key. A value length that is too large does not hide the string, as its text still ends within
  // the node.
  const struct {
    const char* Name;
    size_t At;
    uint16_t Value;
    std::optional<std::string> Version, Date;
  } cases[] = {
      {"string longer than its table", date, 0xFFFF, "2.0.1.5", std::nullopt},
      {"string shorter than a header", date, 4, "2.0.1.5", std::nullopt},
      {"key cut by the string's length", date, 6 + 4, "2.0.1.5", std::nullopt},
      {"value length past the string", date + 2, 0x7FFF, "2.0.1.5", "2014-01-24"},
      {"zero length stops the walk", version, 0, std::nullopt, std::nullopt},
      {"string file info past the root", strings, 0xFFF0, std::nullopt, std::nullopt},
      {"root shorter than a header", 0, 5, std::nullopt, std::nullopt},
      {"value without its zero", good.size() - 2, 'X', "2.0.1.5", "2014-01-24X"},
  };
  for (const auto& c : cases) {
    std::string damaged = good;
    PutWord(damaged, c.At, c.Value);
    TLoadedBlock block(damaged);
    EXPECT_EQ(block.Text("\\StringFileInfo\\080904E4\\FileVersion"), c.Version) << c.Name;
    EXPECT_EQ(block.Text("\\StringFileInfo\\080904E4\\FileDate"), c.Date) << c.Name;
  }
}

TEST(VerQueryValue, TruncatedAndScribbledBlocksAnswerInsideTheBuffer) {
  const std::string good = BuildVersionBlock(TwoTables());
  const char* paths[] = {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\080904E4\\LegalCopyright",
                         "\\StringFileInfo\\040904B0\\FileVersion"};
  // Starts at 6, the size of a node's header, so the root's length word can always be rewritten.
  for (size_t length = 6; length <= good.size(); ++length) {
    std::string cut = good.substr(0, length);
    // Keeps the root's length true to the cut, so the damage met by the walk lies in the nodes
    // below, which still claim their old lengths.
    PutWord(cut, 0, static_cast<uint16_t>(length));
    TLoadedBlock block(cut);
    // What is found is not compared, since a cut may or may not leave it whole; the check inside
    // Query is the test.
    for (const char* path : paths) block.Binary(path);
  }
  // The root's own length is where the walk takes the block to end, so it must stay true to the buffer.
  for (size_t at = 2; at + 2 <= good.size(); at += 2) {
    // Zero and one are too short for a node, 7 is one byte more than a bare header, and 0xFFFF
    // reaches past the end of the block. Each value goes into a fresh copy, so only one word is
    // wrong at a time.
    for (uint16_t value : {0x0000, 0x0001, 0x0007, 0xFFFF}) {
      std::string scribbled = good;
      PutWord(scribbled, at, value);
      TLoadedBlock block(scribbled);
      for (const char* path : paths) block.Binary(path);
    }
  }
}

}  // namespace
