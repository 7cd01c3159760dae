// ReadElfSection on real ELF files made by objcopy, whole and damaged, and the size query's
// refusal of files that are not ELF executables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "app/version/elfsection.h"
#include "app/version/versionsection.h"
#include "versionfiles.h"

namespace {

// Builds a small object and a full executable with objcopy, passes their bytes to ReadElfSection
// through a string stream and compares the answer with Contents. The damage test works on copies
// of the object in memory: Layout finds the headers in the good image, PutField overwrites one
// field, and Section must then give nothing. Layout recognises the section by its bytes, so
// Contents must differ from the contents of the object's other sections.
const std::string Contents = "version block stand-in \x01\x02\x03";

std::optional<std::string> Section(const std::string& image, std::string_view name = VersionSectionName,
                                   size_t maxBytes = 0xFFFF) {
  std::istringstream file(image);
  return ReadElfSection(file, name, maxBytes);
}

// Takes the highest byte first, so the little-endian bytes 40 00 at width 2 give 0x0040. The cast
// to uint8_t keeps bytes from 0x80 up from being sign-extended over the rest.
uint64_t Field(const std::string& image, size_t at, size_t width) {
  uint64_t value = 0;
  for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<uint8_t>(image[at + i]);
  return value;
}

void PutField(std::string& image, size_t at, size_t width, uint64_t value) {
  for (size_t i = 0; i < width; ++i, value >>= 8) image[at + i] = static_cast<char>(value & 0xFF);
}

// Offsets in a small object: the section header of the version section and of the names table.
struct TObjectLayout {
  size_t Version = 0;
  size_t Names = 0;
  size_t SectionCount = 0;
};

// In the ELF64 header the table's offset stands at 40, the section count at 60 and the names
// section's index at 62. Section headers take 64 bytes, so index 3 lies at table + 192. Version
// stays 0 when nothing matches.
TObjectLayout Layout(const std::string& image) {
  const uint64_t table = Field(image, 40, 8);
  TObjectLayout layout;
  layout.SectionCount = Field(image, 60, 2);
  layout.Names = table + 64 * Field(image, 62, 2);
  for (size_t i = 0; i < layout.SectionCount; ++i) {
    const size_t header = table + 64 * i;
    if (image.compare(Field(image, header + 24, 8), Field(image, header + 32, 8), Contents) == 0)
      layout.Version = header;
  }
  return layout;
}

class ElfSection : public ::testing::Test {
 protected:
  void SetUp() override { FObject = ReadFile(ObjectWithVersion(FFolder, Contents)); }

  TTempFolder FFolder;
  std::string FObject;
};

TEST_F(ElfSection, ReadsTheNamedSectionOfObjectsAndExecutables) {
  EXPECT_EQ(Section(FObject), Contents);
  EXPECT_EQ(Section(FObject, ".dovrane_versio"), std::nullopt);
  EXPECT_EQ(Section(FObject, ".dovrane_version2"), std::nullopt);
  // The limit cuts the contents to their first 7 bytes instead of refusing the section.
  EXPECT_EQ(Section(FObject, VersionSectionName, 7), Contents.substr(0, 7));

  const std::string executable = ReadFile(ExecutableWithVersion(FFolder, "program", Contents));
  EXPECT_EQ(Section(executable), Contents);
  EXPECT_EQ(Section(ReadFile(ThisExecutable())), std::nullopt);
  EXPECT_NE(Section(executable, ".text"), std::nullopt);
}

TEST_F(ElfSection, TruncatedImagesGiveTheWholeSectionOrNothing) {
  for (size_t length = 0; length < FObject.size(); ++length) {
    const auto section = Section(FObject.substr(0, length));
    if (section) {
      EXPECT_EQ(*section, Contents) << length;
    }
  }
}

TEST_F(ElfSection, HeadersPointingOutsideTheImageGiveNothing) {
  const TObjectLayout layout = Layout(FObject);
  ASSERT_NE(layout.Version, 0u);
  const uint64_t size = FObject.size();
  // Each row damages one field. A table offset of 2^64 - 64 wraps to 0 once a 64-byte header is
  // added, and a size of 2^64 - 1 makes offset + size come to offset - 1, so a plain sum would
  // look in range. Section type 8 is SHT_NOBITS, which has no bytes in the file.
  const struct {
    const char* Name;
    size_t At, Width;
    uint64_t Value;
  } cases[] = {
      {"magic", 1, 1, 'e'},
      {"32-bit class", 4, 1, 1},
      {"big-endian data", 5, 1, 2},
      {"section table past the end", 40, 8, size},
      {"section table offset wrapping", 40, 8, ~uint64_t{0} - 63},
      {"short section header entries", 58, 2, 32},
      {"more sections than the table holds", 60, 2, layout.SectionCount + 100},
      {"names index past the count", 62, 2, layout.SectionCount},
      {"names table past the end", layout.Names + 24, 8, size},
      {"name offset past the names table", layout.Version, 4, 0xFFFFFFF0},
      {"section without contents", layout.Version + 4, 4, 8},
      {"section past the end", layout.Version + 24, 8, size - 4},
      {"section size wrapping", layout.Version + 32, 8, ~uint64_t{0}},
  };
  for (const auto& c : cases) {
    std::string damaged = FObject;
    PutField(damaged, c.At, c.Width, c.Value);
    EXPECT_EQ(Section(damaged), std::nullopt) << c.Name;
  }
}

TEST_F(ElfSection, SizeQueryRefusesWhatIsNotARegularElfFile) {
  const std::string text = FFolder / "notes.txt";
  // The literal is split because a hex escape takes every hex digit after it: the E would join
  // \x7F.
  WriteFile(text,
            "\x7F"
            "ELF but not really\n");
  const std::string fifo = FFolder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opening it for reading would block
  for (const std::string& path :
       {std::string(), FFolder / "missing", text, fifo, FFolder.Path().string(), std::string("/dev/zero")}) {
    // Starts nonzero so that the check for 0 proves the call wrote it.
    uint32_t handle = 7;
    EXPECT_EQ(GetFileVersionInfoSizeA(path, handle), 0u) << path;
    EXPECT_EQ(handle, 0u);
  }
}

}  // namespace
