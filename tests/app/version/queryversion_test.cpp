// TVersionReader on the shipped program and on executables given other version sections.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/version/QueryVersion.h"
#include "app/version/versionblock.h"
#include "versionbytes.h"
#include "versionfiles.h"

namespace {

// The five lines of the About box, in its order.
std::vector<std::string> AboutLines(const TVersionReader& reader) {
  // The fourth line is a fixed blank, not something the reader supplies, so it stays empty in the
  // defaults too.
  return {reader.FileDescription(), reader.FileVersion(), reader.FileDate(), "", reader.LegalCopyright()};
}

const std::vector<std::string> Defaults = {"?", "?", "?", "", "\xA9 ?"};

TEST(VersionReader, ShippedProgramShowsItsFiveAboutLines) {
  const TVersionReader reader(DOVRANE_PROGRAM);
  EXPECT_EQ(AboutLines(reader), (std::vector<std::string>{"Dovrane", DOVRANE_VERSION, "2014-01-24", "",
                                                          "\xA9 2014 Velmora Castrel Networks"}));
}

TEST(VersionReader, ShippedBlockHoldsTheWholeResourceInOrder) {
  // The calls go in the order the interface needs: the size query gives the handle and the buffer
  // size, the read fills the buffer, and only then can VerQueryValueA look into it.
  uint32_t handle = 0;
  const uint32_t size = GetFileVersionInfoSizeA(DOVRANE_PROGRAM, handle);
  ASSERT_NE(size, 0u);
  std::vector<char> info(size);
  ASSERT_NE(GetFileVersionInfoA(DOVRANE_PROGRAM, handle, size, info.data()), 0);

  const std::pair<std::string, std::string> strings[] = {{"CompanyName", "Velmora Castrel Networks"},
                                                         {"FileDescription", "Dovrane"},
                                                         {"FileVersion", DOVRANE_VERSION},
                                                         {"InternalName", ""},
                                                         {"LegalCopyright", "\xA9 2014 Velmora Castrel Networks"},
                                                         {"LegalTrademarks", ""},
                                                         {"OriginalFilename", ""},
                                                         {"ProductName", ""},
                                                         {"ProductVersion", "1.0.0.0"},
                                                         {"Comments", ""},
                                                         {"FileDate", "2014-01-24"}};
  for (const auto& [key, value] : strings) {
    void* text = nullptr;
    uint32_t length = 0;
    // The table's name is the translation pair in hex: language 0809 followed by code page 04E4,
    // which is 1252. A string that is present but empty, such as InternalName, must still be
    // found.
    ASSERT_NE(VerQueryValueA(info.data(), "\\StringFileInfo\\080904E4\\" + key, text, length), 0) << key;
    EXPECT_EQ(static_cast<const char*>(text), value) << key;
  }
  // The keys lie in the block in the resource's order.
  const std::string block(info.data(), size);
  size_t previous = 0;
  for (const auto& entry : strings) {
    // Key ends with a zero word, so a key that merely begins with this name does not match. The
    // search starts at the front of the block each time; the growing offsets are what prove the
    // order.
    const size_t at = block.find(Key(entry.first));
    ASSERT_NE(at, std::string::npos) << entry.first;
    EXPECT_GT(at, previous) << entry.first;
    previous = at;
  }

  void* value = nullptr;
  uint32_t length = 0;
  ASSERT_NE(VerQueryValueA(info.data(), "\\", value, length), 0);
  // The first 24 bytes are six double words: signature, structure version, then the file and
  // product versions as high and low halves. Both versions are expected to be the program's own,
  // whatever the ProductVersion text says. The flags and types after them are not compared here.
  EXPECT_EQ(
      std::string(static_cast<const char*>(value), 24),
      D({0xFEEF04BD, 0x00010000, DOVRANE_VERSION_MS, DOVRANE_VERSION_LS, DOVRANE_VERSION_MS, DOVRANE_VERSION_LS}));
  ASSERT_NE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", value, length), 0);
  // The length is in bytes, so the language and code page pair gives 4.
  EXPECT_EQ(std::string(static_cast<const char*>(value), length), W({0x0809, 0x04E4}));
}

// The translation stays 0809/04E4 whatever table name is passed, so a block made with another
// table lists a translation that has no strings.
std::string Block(std::u16string table, std::vector<TVersionString> strings) {
  return BuildVersionBlock({{2, 0, 1, 5}, {2, 0, 1, 5}, {{std::move(table), std::move(strings)}}, {{0x0809, 0x04E4}}});
}

TEST(VersionReader, FilesWithoutReadableVersionInformationKeepTheDefaults) {
  TTempFolder folder;
  const std::string good = Block(u"080904E4", {{u"FileVersion", u"2.0.1.5"}});
  std::string tooLong = good;
  // The first word of the block is the root's own length. Raising it by 4 makes the root claim
  // four bytes that the section does not hold.
  PutWord(tooLong, 0, static_cast<uint16_t>(good.size() + 4));
  const std::string text = folder / "readme.txt";
  WriteFile(text, "not an executable\n");

  const struct {
    const char* Name;
    // A function rather than a string, so that objcopy runs only when its case is reached.
    std::function<std::string()> Path;
  } cases[] = {
      {"missing file", [&] { return folder / "missing"; }},
      {"empty path", [] { return std::string(); }},
      {"text file", [&] { return text; }},
      {"executable without the section", [] { return ThisExecutable(); }},
      {"section that is no version block", [&] { return ExecutableWithVersion(folder, "junk", "hello, world"); }},
      {"root longer than the section", [&] { return ExecutableWithVersion(folder, "long", tooLong); }},
  };
  for (const auto& c : cases) {
    const TVersionReader reader(c.Path());
    EXPECT_EQ(AboutLines(reader), Defaults) << c.Name;
  }
}

TEST(VersionReader, ReadInformationReplacesTheDefaultsEvenWithEmptyTexts) {
  TTempFolder folder;
  // The order matters: the case without a FileDate picks the first three entries by index.
  const std::vector<TVersionString> all = {{u"FileDescription", u"Dovrane"},
                                           {u"FileVersion", u"2.0.1.5"},
                                           {u"LegalCopyright", u"\u00A9 Maker"},
                                           {u"FileDate", u"2014-01-24"}};
  // Once a block has been read, a missing text shows as empty and no longer as a question mark.
  // The first case also shows that the reader does not fall back on a table of another language,
  // even when it is the only one.
  const struct {
    const char* Name;
    std::string Block;
    std::vector<std::string> Lines;
  } cases[] = {
      {"only a US English Unicode table", Block(u"040904B0", all), {"", "", "", "", ""}},
      {"no FileDate", Block(u"080904E4", {all[0], all[1], all[2]}), {"Dovrane", "2.0.1.5", "", "", "\xA9 Maker"}},
      {"no string table at all", BuildVersionBlock({}), {"", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    // Every case writes the same program file again, so the reader has to be built inside the
    // loop, before the next case replaces it.
    const TVersionReader reader(ExecutableWithVersion(folder, "program", c.Block));
    EXPECT_EQ(AboutLines(reader), c.Lines) << c.Name;
  }
}

TEST(VersionInfo, ReadNeedsTheSizeTheQueryReports) {
  TTempFolder folder;
  const std::string block = Block(u"080904E4", {{u"FileVersion", u"2.0.1.5"}});
  const std::string program = ExecutableWithVersion(folder, "program", block);
  uint32_t handle = 1;
  const uint32_t size = GetFileVersionInfoSizeA(program, handle);
  EXPECT_EQ(size, VersionInfoBufferSize(static_cast<uint32_t>(block.size())));
  // Filled with x so that a refused read which still wrote something would show, and so that the
  // zeros checked after the good read must come from the call.
  std::vector<char> info(size, 'x');
  // One byte too few is refused outright; the block is not cut to fit.
  EXPECT_EQ(GetFileVersionInfoA(program, handle, size - 1, info.data()), 0);
  EXPECT_EQ(info, std::vector<char>(size, 'x'));
  EXPECT_EQ(GetFileVersionInfoA(program, handle, 0, nullptr), 0);
  ASSERT_NE(GetFileVersionInfoA(program, handle, size, info.data()), 0);
  EXPECT_EQ(std::string(info.data(), block.size()), block);
  // The buffer may be larger than the block, and whatever follows the block must be zero.
  EXPECT_EQ(std::string(info.data() + block.size(), size - block.size()), std::string(size - block.size(), '\0'));
}

}  // namespace
